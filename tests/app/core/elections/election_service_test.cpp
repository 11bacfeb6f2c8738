// The election service against the local backend: an election from creation to its results, a
// closed election's station, and what a teacher may not change.
#include "app/core/common/request_key.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::newRequestKey;
using app::elections::electionRows;
using app::elections::ElectionService;

// Runs elections through ElectionService against the local backend, with an administrator who
// manages them, a signed-out client that votes and a teacher who may only read. The fixture gives
// each test a new school with one year, one class and three enrolled learners. An election moves
// from draft to open to closed: every position needs a candidate before opening, a station is
// prepared while voting is open, and votes appear in the detail after closing. Each detail is a
// snapshot, so tests fetch it again after a change.
class ElectionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        year = school.addYear(QStringLiteral("2026/2027"));
        const QString basic9 = school.addClass(QStringLiteral("Basic 9"), 9);
        // The order of the names fixes the indexes the tests use: students[0] is Ɔsei Kwame, and
        // his name is expected in the results. The enrolment joins each learner to the class and
        // the year for which the elections are created.
        for (const QString& name : {QStringLiteral("Ɔsei Kwame"), QStringLiteral("Ŋkansa Ɛfua"),
                                    QStringLiteral("Ama Mɛnsah")}) {
            const QString student = school.addStudent(name);
            TestBackend::get().sql(
                "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id",
                {school.id, student, basic9, year});
            students.append(student);
        }
    }

    // Members are initialised in the order they are declared, and admin uses the client of school,
    // so school has to stay above it.
    TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    ElectionService admin{*school.admin.client};
    QString year;
    QStringList students;
};

TEST_F(ElectionServiceTest, AnElectionFromCreationToItsResults) {
    const QJsonObject catalogue = runTask(admin.catalogue());
    EXPECT_EQ(catalogue.value("can_write"), true);
    const QString id = runTask(admin.create(year, QStringLiteral("Prefects 2026")));
    EXPECT_EQ(runTask(admin.catalogue()).value("elections")[0]["id"].toString(), id);

    QJsonObject detail = runTask(admin.detail(id));
    const QList<QJsonObject> positions = electionRows(detail.value("positions"));
    // A new election already has its six positions, although create() was given only a year and a
    // title. The loop below fills five of them, which leaves index 5 empty.
    ASSERT_EQ(positions.size(), 6);
    EXPECT_EQ(runTask(admin.candidateLearners(id)).size(), 3);

    // Five positions filled: opening is refused.
    for (qsizetype i = 0; i < 5; ++i)
        runTask(admin.saveLinkedCandidate(std::nullopt, id, std::nullopt,
                                          positions[i]["id"].toString(), students[0]));
    EXPECT_EQ(failureOf(admin.state(id, QStringLiteral("open"))),
              "Every position needs at least one candidate before voting opens.");
    // Fills the sixth position, the one that blocked opening. The optional third argument is given
    // only in this call, so saving is exercised both with and without it.
    runTask(admin.saveLinkedCandidate(std::nullopt, id, QStringLiteral("/9j/4AAQ"),
                                      positions[5]["id"].toString(), students[1]));
    // A second candidate for the first position, added after students[0]. This is the one who must
    // end with 0 votes.
    runTask(admin.saveLinkedCandidate(std::nullopt, id, std::nullopt, positions[0]["id"].toString(),
                                      students[2]));

    const QList<QJsonObject> codes = runTask(admin.issue(id, std::nullopt));
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[0]["voting_code"].toString().size(), 5);
    // All three learners have a code by now, so a second issue returns nothing. The codes have to
    // be kept from the first answer.
    EXPECT_TRUE(runTask(admin.issue(id, std::nullopt)).isEmpty());
    detail = runTask(admin.detail(id));
    // The whole detail is searched as JSON text, so a code would be found in whatever field it
    // appeared.
    for (const QJsonObject& code : codes)
        EXPECT_FALSE(
            QJsonDocument(detail).toJson().contains(code["voting_code"].toString().toUtf8()))
            << "plain codes appear only in the issuing answer";

    runTask(admin.state(id, QStringLiteral("open")));
    // While voting is open the votes field is absent altogether, not 0, so even the administrator
    // cannot follow the count.
    EXPECT_FALSE(electionRows(runTask(admin.detail(id)).value("positions"))[0]["candidates"][0]
                     .toObject()
                     .contains("votes"));
    const QString station = runTask(admin.prepareStation(id));
    EXPECT_EQ(station.size(), 32);

    // Every learner votes for the first candidate of each position.
    const auto signedOut = signedOutClient();
    // The voting client has no account; the election id, the station and the voting code are all
    // it presents.
    ElectionService phone{*signedOut};
    for (const QJsonObject& code : codes) {
        const QJsonObject ballot =
            runTask(phone.ballotAtStation(id, station, code["voting_code"].toString()));
        // Maps each position's id to the id of the chosen candidate, with one entry for every
        // position on the ballot.
        QJsonObject choices;
        for (const QJsonObject& position : electionRows(ballot.value("positions")))
            choices.insert(position["id"].toString(), position["candidates"][0]["id"]);
        runTask(phone.voteAtStation(id, station, code["voting_code"].toString(), choices,
                                    newRequestKey()));
    }
    // The election is still open, so the refusal is due to the code alone: it was used in the loop
    // above.
    EXPECT_EQ(failureOf(phone.ballotAtStation(id, station, codes[0]["voting_code"].toString())),
              "Check the voting code or ask the election officer.");

    runTask(admin.state(id, QStringLiteral("close")));
    // The earlier detail was read before opening and holds no votes, so it is fetched again.
    detail = runTask(admin.detail(id));
    EXPECT_EQ(detail.value("status"), "closed");
    const QJsonArray first = detail.value("positions")[0]["candidates"].toArray();
    EXPECT_EQ(first[0]["full_name"], "Ɔsei Kwame");
    // Three learners each chose the first candidate, which gives 3 to 0.
    EXPECT_EQ(first[0]["votes"], 3);
    EXPECT_EQ(first[1]["votes"], 0);
    // Closing is final: a closed election cannot go back to open.
    EXPECT_EQ(failureOf(admin.state(id, QStringLiteral("open"))),
              "Only a draft election can be opened.");
}

// Voting has closed while a phone still holds its station link: its codes, used or not, are told
// that voting is unavailable, since a closed election's phone cannot be prepared again.
TEST_F(ElectionServiceTest, AClosedElectionsStationSaysVotingIsUnavailable) {
    const QString id = runTask(admin.create(year, QStringLiteral("Prefects 2026")));
    // One learner stands for every position, which is enough to meet the rule for opening.
    for (const QJsonObject& position : electionRows(runTask(admin.detail(id)).value("positions")))
        runTask(admin.saveLinkedCandidate(std::nullopt, id, std::nullopt, position["id"].toString(),
                                          students[0]));
    runTask(admin.state(id, QStringLiteral("open")));
    // Codes are issued after opening here, and before it in the previous test; both orders have to
    // work.
    const QList<QJsonObject> codes = runTask(admin.issue(id, std::nullopt));
    const QString station = runTask(admin.prepareStation(id));
    const auto signedOut = signedOutClient();
    ElectionService phone{*signedOut};
    const QString code = codes[0]["voting_code"].toString();
    // The choices are gathered while voting is open, because the ballot can no longer be fetched
    // after closing.
    QJsonObject choices;
    for (const QJsonObject& position :
         electionRows(runTask(phone.ballotAtStation(id, station, code)).value("positions")))
        choices.insert(position["id"].toString(), position["candidates"][0]["id"]);

    runTask(admin.state(id, QStringLiteral("close")));
    const std::string unavailable = "Voting is unavailable. Ask the election officer.";
    // codes[1] has never been presented, so this covers a phone that asks for a ballot too late.
    // The vote below covers the one that already had its ballot.
    EXPECT_EQ(failureOf(phone.ballotAtStation(id, station, codes[1]["voting_code"].toString()))
                  .toStdString(),
              unavailable);
    EXPECT_EQ(
        failureOf(phone.voteAtStation(id, station, code, choices, newRequestKey())).toStdString(),
        unavailable)
        << "a ballot opened before closing";
}

TEST_F(ElectionServiceTest, ATeachersChangesAreRefusedByTheServer) {
    const QString id = runTask(admin.create(year, QStringLiteral("Prefects 2026")));
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Teacher"));
    ElectionService service{*teacher.client};
    // Reading succeeds and reports can_write as false, so a teacher's client can tell in advance
    // that changes are not open to it.
    EXPECT_EQ(runTask(service.detail(id)).value("can_write"), false)
        << "a teacher reads, without writing";
    EXPECT_EQ(runTask(service.catalogue()).value("can_write"), false);
    // 42501 is PostgreSQL's code for insufficient privilege. This election has no candidates, so
    // opening it would be refused to an administrator too; getting this code shows that the
    // teacher is turned away for lack of permission and not for the state of the election.
    for (const QString& code :
         {errorCodeOf(service.create(year, QStringLiteral("Mine"))),
          errorCodeOf(service.refreshRegister(id)), errorCodeOf(service.issue(id, std::nullopt)),
          errorCodeOf(service.state(id, QStringLiteral("open"))),
          errorCodeOf(service.prepareStation(id))})
        EXPECT_EQ(code, "42501");
}

} // namespace
} // namespace velmora::test
