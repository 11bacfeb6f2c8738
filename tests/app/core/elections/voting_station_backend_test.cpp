// The anonymous voting procedures called as a voting phone calls them, with the publishable key
// and no session: station keys, throttling, another election's candidates, replaced codes,
// racing submissions of one code or one request key, one request key with many codes at once, and
// a ballot still in flight when voting closes.
#include "tests/server/gateway_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

using nlohmann::json;

// An open election of the school with two candidates in each position, its register's codes and
// a prepared station.
struct OpenElection {
    std::string id;
    std::string station;
    std::vector<std::string> codes;
    std::map<std::string, std::string> codeOf; // by learner name
    json choices;                              // the first candidate of every position
    std::vector<std::string> students;
};

class VotingStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        year = school.addYear("2026/2027");
        basic8 = school.addClass("Basic 8", 8);
        for (const char* name : {"Ɔsei Kwame", "Ŋkansa Ɛfua", "Ama Mensah", "Kofi Boateng",
                                 "Yaa Asantewaa", "Kwesi Arthur", "Efua Sutherland", "Abena Dede",
                                 "Kojo Antwi", "Akua Donkor", "Yaw Sarpong", "Adjoa Amankwah"}) {
            const QString student = school.addStudent(QString::fromUtf8(name));
            TestBackend::get().sql(
                "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id",
                {school.id, student, basic8, year});
            students.push_back(student.toStdString());
        }
        admin.bearer(school.admin.token.toStdString());
    }

    json rpc(GatewayClient& client, const std::string& name, const json& body) {
        const Reply reply = client.post("/rest/v1/rpc/" + name, body.dump());
        EXPECT_LT(reply.status, 300) << name << ": " << reply.body;
        return reply.body.empty() ? json() : reply.json();
    }

    OpenElection open(const std::string& title) {
        OpenElection election;
        election.id = rpc(admin, "velmora_election_create",
                          {{"p_year_id", year.toStdString()}, {"p_title", title}})
                          .get<std::string>();
        const json detail = rpc(admin, "velmora_election_detail", {{"p_election_id", election.id}});
        for (const json& position : detail["positions"])
            for (int i = 0; i < 2; ++i)
                rpc(admin, "velmora_election_save_linked_candidate",
                    {{"p_election_id", election.id},
                     {"p_position_id", position["id"]},
                     {"p_candidate_id", nullptr},
                     {"p_student_id", students[i]},
                     {"p_photo_base64", nullptr}});
        rpc(admin, "velmora_election_set_state",
            {{"p_election_id", election.id}, {"p_action", "open"}});
        for (const json& code : rpc(admin, "velmora_election_issue_codes",
                                    {{"p_election_id", election.id}, {"p_student_id", nullptr}})) {
            election.codes.push_back(code["voting_code"].get<std::string>());
            election.codeOf[code["full_name"].get<std::string>()] = election.codes.back();
        }
        election.station = rpc(admin, "velmora_election_prepare_station",
                               {{"p_election_id", election.id}})["station_key"];
        const json opened = rpc(admin, "velmora_election_detail", {{"p_election_id", election.id}});
        election.choices = json::object();
        for (const json& position : opened["positions"])
            election.choices[position["id"].get<std::string>()] = position["candidates"][0]["id"];
        election.students = students;
        return election;
    }

    json ballot(const OpenElection& e, const std::string& code) {
        return rpc(phone, "velmora_election_ballot_at_station",
                   {{"p_election_id", e.id}, {"p_station_key", e.station}, {"p_code", code}});
    }

    json vote(const OpenElection& e, const std::string& code, const json& choices) {
        return rpc(phone, "velmora_election_vote_at_station",
                   {{"p_election_id", e.id},
                    {"p_station_key", e.station},
                    {"p_code", code},
                    {"p_choices", choices}});
    }

    int ballotsOf(const OpenElection& e) {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM velmora_private.election_ballots WHERE "
                 "election_id = $1::uuid",
                 {QString::fromStdString(e.id)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    // The wrong codes counted for the election in this minute: at its stations, or of plain codes.
    int wrongAttempts(const OpenElection& e, bool plain) {
        const QString id = QString::fromStdString(e.id);
        const QJsonArray rows =
            plain
                ? TestBackend::get().sql(QStringLiteral("SELECT (last_value % 100)::int AS n FROM "
                                                        "velmora_private.election_plain_%1")
                                             .arg(QString(id).remove(u'-')))
                : TestBackend::get().sql(
                      "SELECT count(*)::int AS n FROM velmora_private.election_code_attempts "
                      "WHERE election_id = $1::uuid AND NOT succeeded",
                      {id});
        return rows.first().toObject().value("n").toInt();
    }

    // The votes of the first position's candidates in the election's detail: every ballot counted.
    json votesCounted(GatewayClient& client, const OpenElection& e) {
        const json detail = rpc(client, "velmora_election_detail", {{"p_election_id", e.id}});
        json votes = json::array();
        for (const json& candidate : detail.at("positions").at(0).at("candidates"))
            votes.push_back(candidate.value("votes", json()));
        return votes;
    }

    // The database session that waits for a lock the given session holds, or 0.
    static int sessionHeldBy(int pid) {
        const QJsonArray rows = TestBackend::get().sql(
            "SELECT pid FROM pg_stat_activity WHERE $1::int = ANY (pg_blocking_pids(pid))",
            {QString::number(pid)});
        return rows.isEmpty() ? 0 : rows.first().toObject().value("pid").toInt();
    }

    // How many database sessions wait behind the given session: for a lock it holds, or for one
    // held by a session that waits behind it.
    static int sessionsBehind(int pid) {
        return TestBackend::get()
            .sql("WITH RECURSIVE behind(pid) AS (SELECT pid FROM pg_stat_activity WHERE "
                 "$1::int = ANY (pg_blocking_pids(pid)) UNION SELECT a.pid FROM "
                 "pg_stat_activity a JOIN behind b ON b.pid = ANY (pg_blocking_pids(a.pid))) "
                 "SELECT count(*)::int AS n FROM behind",
                 {QString::number(pid)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    // How many database sessions wait for a lock the given session holds.
    static int sessionsHeldBy(int pid) {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM pg_stat_activity WHERE $1::int = ANY "
                 "(pg_blocking_pids(pid))",
                 {QString::number(pid)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    TestSchool school = TestSchool::create("Hill View Basic School");
    QString year;
    QString basic8;
    std::vector<std::string> students;
    GatewayClient admin;
    GatewayClient phone; // the publishable key, no session
};

TEST_F(VotingStationTest, ThePhoneNeedsItsStationAndTheRightElectionsCandidates) {
    const OpenElection first = open("Prefects");
    const OpenElection second = open("Class captains");

    const Reply plain =
        phone.post("/rest/v1/rpc/velmora_election_ballot",
                   json{{"p_election_id", first.id}, {"p_code", first.codes[0]}}.dump());
    EXPECT_EQ(plain.status, 400) << plain.body;
    EXPECT_EQ(plain.json()["message"], "Voting codes work only on a prepared voting phone.")
        << "a five-character code without a station is refused";

    EXPECT_EQ(ballot(first, first.codes[0])["title"], "Prefects");
    EXPECT_EQ(ballot(first, first.codes[0])["error_code"], nullptr);
    OpenElection foreignKey = first;
    foreignKey.station = second.station;
    EXPECT_EQ(ballot(foreignKey, first.codes[0])["error_code"], "station_required");

    EXPECT_EQ(vote(first, first.codes[0], second.choices)["error_code"], "choices_invalid")
        << "another election's candidates";
    EXPECT_EQ(vote(first, first.codes[0], first.choices), json({{"accepted", true}}));
    EXPECT_EQ(vote(first, first.codes[0], first.choices)["error_code"], "code_unavailable");

    // A replaced code stops working; its replacement votes.
    const json replacement = rpc(admin, "velmora_election_issue_codes",
                                 {{"p_election_id", first.id}, {"p_student_id", students[5]}});
    ASSERT_EQ(replacement.size(), 1u);
    EXPECT_EQ(ballot(first, first.codeOf.at("Kwesi Arthur"))["error_code"], "code_unavailable");
    EXPECT_EQ(vote(first, replacement[0]["voting_code"], first.choices),
              json({{"accepted", true}}));
    EXPECT_EQ(ballotsOf(first), 2);
}

// A ballot is never kept by the phone's browser or anything between it and the server: every
// answer that carries one, opened at a station or with a plain code (sent or asked for in the
// address), says not to store it, and so does the officer's detail of the election.
TEST_F(VotingStationTest, AnswersCarryingABallotAreNeverStored) {
    const OpenElection e = open("Prefects");
    TestBackend::get().sql("UPDATE velmora_private.elections SET allow_stationless = true WHERE "
                           "id = $1::uuid RETURNING id",
                           {QString::fromStdString(e.id)});
    const std::string plainQuery =
        "/rest/v1/rpc/velmora_election_ballot?p_election_id=" + GatewayClient::encode(e.id) +
        "&p_code=" + GatewayClient::encode(e.codes[1]);
    const std::vector<std::pair<std::string, Reply>> answers = {
        {"at a station",
         phone.post(
             "/rest/v1/rpc/velmora_election_ballot_at_station",
             json{{"p_election_id", e.id}, {"p_station_key", e.station}, {"p_code", e.codes[0]}}
                 .dump())},
        {"a plain code", phone.post("/rest/v1/rpc/velmora_election_ballot",
                                    json{{"p_election_id", e.id}, {"p_code", e.codes[1]}}.dump())},
        {"a plain code in the address", phone.get(plainQuery)},
        {"the officer's detail",
         admin.post("/rest/v1/rpc/velmora_election_detail", json{{"p_election_id", e.id}}.dump())},
    };
    for (const auto& [road, reply] : answers) {
        EXPECT_EQ(reply.status, 200) << road << ": " << reply.body;
        EXPECT_FALSE(reply.json().at("positions").empty()) << road;
        EXPECT_EQ(reply.header("Cache-Control"), "no-store") << road;
    }
}

TEST_F(VotingStationTest, WrongCodesMakeTheStationWait) {
    const OpenElection e = open("Prefects");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ballot(e, "WRONG" + std::to_string(i))["error_code"], "code_unavailable");
    EXPECT_EQ(ballot(e, e.codes[0])["error_code"], "station_retry")
        << "five wrong codes within a minute: even a right code waits";
    const std::string other =
        rpc(admin, "velmora_election_prepare_station", {{"p_election_id", e.id}})["station_key"];
    OpenElection second = e;
    second.station = other;
    EXPECT_EQ(ballot(second, e.codes[0])["error_code"], nullptr) << "another phone goes on";
}

// Guesses sent at the same moment, more than the limit still allows after a few wrong codes, all
// let go at once by another session: at a station, votes with a code whose voter that session is
// marking as voted, which then find the code used; with plain codes where the server allows
// them, wrong codes, while that session holds the election's count of wrong plain codes. However
// many come at once, no more codes are looked up than the limit lets through in a minute: five
// at a station, eleven plain codes of an election; the rest are refused unlooked, and so is a
// right code after them. (Few guesses at once: the tests beside this one hold the gateway's
// workers too.)
TEST_F(VotingStationTest, GuessesSentAtOnceAreLookedUpNoMoreThanTheLimitAllows) {
    struct Case {
        const char* name;
        bool plain;
        int wrongBefore;
        int lookedUp;
    };
    constexpr int kGuesses = 6;
    for (const Case c :
         {Case{"at a station", false, 2, 5}, Case{"with plain codes", true, 8, 11}}) {
        SCOPED_TRACE(c.name);
        const OpenElection e = open(c.name);
        const QString id = QString::fromStdString(e.id);
        if (c.plain)
            TestBackend::get().sql("UPDATE velmora_private.elections SET allow_stationless = true "
                                   "WHERE id = $1::uuid RETURNING id",
                                   {id});
        for (int i = 0; i < c.wrongBefore; ++i) {
            const json wrong = {{"p_election_id", e.id},
                                {"p_station_key", e.station},
                                {"p_code", "EARLIER" + std::to_string(i)}};
            const Reply refused =
                c.plain
                    ? phone.post("/rest/v1/rpc/velmora_election_ballot",
                                 json{{"p_election_id", e.id}, {"p_code", wrong["p_code"]}}.dump())
                    : phone.post("/rest/v1/rpc/velmora_election_ballot_at_station", wrong.dump());
            ASSERT_EQ(refused.status, c.plain ? 400 : 200) << refused.body;
        }
        OpenTransaction holder(TestBackend::get());
        if (c.plain) {
            holder.execute(
                QStringLiteral("ALTER SEQUENCE velmora_private.election_plain_%1 CACHE 1")
                    .arg(QString(id).remove(u'-')));
        } else {
            holder.execute(QStringLiteral("UPDATE velmora_private.election_voters SET voted_at = "
                                          "now() WHERE election_id = '%1' AND code_hash = "
                                          "velmora_private.election_code_hash('%1', '%2')")
                               .arg(id, QString::fromStdString(e.codes[0])));
        }

        std::vector<Reply> replies(kGuesses);
        std::vector<std::thread> guessers;
        for (size_t i = 0; i < replies.size(); ++i)
            guessers.emplace_back([&, i] {
                GatewayClient own;
                replies[i] = c.plain ? own.post("/rest/v1/rpc/velmora_election_ballot",
                                                json{{"p_election_id", e.id},
                                                     {"p_code", "WRONG" + std::to_string(i)}}
                                                    .dump())
                                     : own.post("/rest/v1/rpc/velmora_election_vote_at_station",
                                                json{{"p_election_id", e.id},
                                                     {"p_station_key", e.station},
                                                     {"p_code", e.codes[0]},
                                                     {"p_choices", e.choices}}
                                                    .dump());
            });
        EXPECT_TRUE(waitUntil([&] { return sessionsBehind(holder.pid()) == kGuesses; }))
            << "the guesses did not all arrive together";
        if (c.plain)
            holder.rollback();
        else
            holder.commit();
        for (std::thread& guesser : guessers)
            guesser.join();

        int refusedUnlooked = 0;
        for (const Reply& reply : replies) {
            if (c.plain) {
                EXPECT_EQ(reply.status, 400) << reply.body;
                EXPECT_EQ(reply.json().value("message", ""),
                          "Check the voting code or ask the election officer.");
            } else {
                EXPECT_EQ(reply.status, 200) << reply.body;
                const json code = reply.json().value("error_code", json());
                refusedUnlooked += code == "station_retry" ? 1 : 0;
                EXPECT_TRUE(code == "station_retry" || code == "code_unavailable") << reply.body;
            }
        }
        EXPECT_EQ(wrongAttempts(e, c.plain), c.lookedUp) << "codes looked up";
        if (!c.plain)
            EXPECT_EQ(refusedUnlooked, kGuesses - (c.lookedUp - c.wrongBefore));
        const Reply right =
            c.plain ? phone.post("/rest/v1/rpc/velmora_election_ballot",
                                 json{{"p_election_id", e.id}, {"p_code", e.codes[1]}}.dump())
                    : phone.post("/rest/v1/rpc/velmora_election_ballot_at_station",
                                 json{{"p_election_id", e.id},
                                      {"p_station_key", e.station},
                                      {"p_code", e.codes[1]}}
                                     .dump());
        if (c.plain)
            EXPECT_EQ(right.json().value("message", ""),
                      "Check the voting code or ask the election officer.")
                << "a right code waits out the minute";
        else
            EXPECT_EQ(right.json().value("error_code", json()), "station_retry")
                << "a right code waits out the minute";
    }
}

TEST_F(VotingStationTest, RacingSubmissionsOfOneCodeStoreOneBallot) {
    OpenElection e = open("Prefects");
    // Four codes: the losers' refusals stay below the five that would make the station wait.
    e.codes.resize(4);
    std::vector<int> accepted(e.codes.size() * 2, 0);
    std::vector<std::thread> racers;
    for (size_t i = 0; i < accepted.size(); ++i)
        racers.emplace_back([&, i] {
            GatewayClient own;
            const Reply reply = own.post("/rest/v1/rpc/velmora_election_vote_at_station",
                                         json{{"p_election_id", e.id},
                                              {"p_station_key", e.station},
                                              {"p_code", e.codes[i / 2]},
                                              {"p_choices", e.choices}}
                                             .dump());
            accepted[i] = reply.status == 200 && reply.json().value("accepted", false) ? 1 : 0;
        });
    for (std::thread& racer : racers)
        racer.join();
    for (size_t code = 0; code < e.codes.size(); ++code)
        EXPECT_EQ(accepted[code * 2] + accepted[code * 2 + 1], 1) << "code " << code;
    EXPECT_EQ(ballotsOf(e), static_cast<int>(e.codes.size()));
}

// A station that sent its vote again after losing the answer, while the first is still being
// stored: every repeat of the key waits for it and gets its answer; one ballot is stored.
TEST_F(VotingStationTest, RacingRepeatsOfOneRequestKeyAreAllAcceptedWithOneBallot) {
    const OpenElection e = open("Prefects");
    const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::vector<int> accepted(4, 0);
    std::vector<std::thread> racers;
    for (size_t i = 0; i < accepted.size(); ++i)
        racers.emplace_back([&, i] {
            GatewayClient own;
            const Reply reply = own.post("/rest/v1/rpc/velmora_election_vote_at_station",
                                         json{{"p_election_id", e.id},
                                              {"p_station_key", e.station},
                                              {"p_code", e.codes[0]},
                                              {"p_choices", e.choices},
                                              {"p_request_key", key}}
                                             .dump());
            accepted[i] = reply.status == 200 && reply.json().value("accepted", false) ? 1 : 0;
        });
    for (std::thread& racer : racers)
        racer.join();
    EXPECT_EQ(accepted, std::vector<int>(accepted.size(), 1));
    EXPECT_EQ(ballotsOf(e), 1);
}

// Votes of several codes that carry one request key reach the server at the same moment, at a
// station and with plain codes where the server allows them. Another session holds a chosen
// candidate, so the first vote stops after marking its voter with the key, while storing its
// choices; every other one finds that mark not yet stored and learns that the key is taken only
// once the first vote ends. That vote keeps the key; every other is refused as a wrong code, in
// the station's own words.
TEST_F(VotingStationTest, OneRequestKeyWithManyCodesAtOnceVotesOnceAndRefusesTheOthersInWords) {
    struct Case {
        const char* name;
        bool plain;
    };
    for (const Case c : {Case{"at a station", false}, Case{"with plain codes", true}}) {
        SCOPED_TRACE(c.name);
        const OpenElection e = open(c.name);
        if (c.plain)
            TestBackend::get().sql("UPDATE velmora_private.elections SET allow_stationless = true "
                                   "WHERE id = $1::uuid RETURNING id",
                                   {QString::fromStdString(e.id)});
        const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        OpenTransaction holder(TestBackend::get());
        holder.execute(QStringLiteral("SELECT 1 FROM velmora_private.election_candidates WHERE "
                                      "id = '%1' FOR UPDATE")
                           .arg(QString::fromStdString(e.choices.begin()->get<std::string>())));

        std::vector<Reply> replies(6);
        std::vector<std::thread> racers;
        for (size_t i = 0; i < replies.size(); ++i)
            racers.emplace_back([&, i] {
                json body = {{"p_election_id", e.id},
                             {"p_code", e.codes[i]},
                             {"p_choices", e.choices},
                             {"p_request_key", key}};
                if (!c.plain)
                    body["p_station_key"] = e.station;
                GatewayClient own;
                replies[i] = own.post(c.plain ? "/rest/v1/rpc/velmora_election_vote"
                                              : "/rest/v1/rpc/velmora_election_vote_at_station",
                                      body.dump());
            });
        int first = 0;
        EXPECT_TRUE(waitUntil([&] {
            first = sessionHeldBy(holder.pid());
            return first != 0 && sessionsHeldBy(first) == static_cast<int>(replies.size()) - 1;
        })) << "the other votes did not all meet the first one's mark";
        holder.rollback();
        for (std::thread& racer : racers)
            racer.join();

        int accepted = 0;
        for (const Reply& reply : replies) {
            if (reply.status == 200 && reply.json() == json({{"accepted", true}})) {
                ++accepted;
                continue;
            }
            if (c.plain) {
                EXPECT_EQ(reply.status, 400) << reply.body;
                EXPECT_EQ(reply.json().value("message", ""),
                          "Check the voting code or ask the election officer.")
                    << reply.body;
            } else {
                EXPECT_EQ(reply.status, 200) << reply.body;
                EXPECT_EQ(reply.json(), json({{"error_code", "code_unavailable"}})) << reply.body;
            }
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(ballotsOf(e), 1);
        EXPECT_EQ(wrongAttempts(e, c.plain), static_cast<int>(replies.size()) - 1)
            << "each refusal counts as a wrong code";
    }
}

TEST_F(VotingStationTest, ABallotInFlightWhenVotingClosesIsCountedInTheResultsReadAtOnce) {
    const OpenElection e = open("Prefects");
    // Another session holds the voter's register row, so the ballot stops halfway through its
    // transaction, after it has found the election open.
    OpenTransaction holder(TestBackend::get());
    holder.execute(QStringLiteral("SELECT 1 FROM velmora_private.election_voters WHERE "
                                  "election_id = '%1' AND full_name = 'Ama Mensah' FOR UPDATE")
                       .arg(QString::fromStdString(e.id)));
    json voteReply;
    std::thread voter([&] { voteReply = vote(e, e.codeOf.at("Ama Mensah"), e.choices); });
    int voting = 0;
    EXPECT_TRUE(waitUntil([&] { return (voting = sessionHeldBy(holder.pid())) != 0; }));

    std::atomic<bool> closed = false;
    json votesAtClosing;
    std::thread closer([&] {
        GatewayClient officer;
        officer.bearer(school.admin.token.toStdString());
        rpc(officer, "velmora_election_set_state",
            {{"p_election_id", e.id}, {"p_action", "close"}});
        votesAtClosing = votesCounted(officer, e);
        closed = true;
    });
    EXPECT_TRUE(waitUntil([&] { return closed || sessionHeldBy(voting) != 0; }))
        << "closing neither finished nor waited for the ballot";
    holder.rollback();
    voter.join();
    closer.join();

    EXPECT_EQ(voteReply, json({{"accepted", true}})) << "the ballot began while voting was open";
    EXPECT_EQ(votesAtClosing, votesCounted(admin, e))
        << "the results read as voting closed are final: no ballot lands after closing";
    EXPECT_EQ(ballotsOf(e), 1);
}

} // namespace
} // namespace velmora::test
