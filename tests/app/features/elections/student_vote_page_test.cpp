// The voting station page offscreen, clicked as a learner would, against the local backend, on a
// device where a member of staff is signed in.
#include "app/features/elections/student_vote_page.h"
#include "tests/app/features/elections/election_fixture.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Encodes both values fully, so a character with a meaning in addresses can't split the query. An
// empty station is allowed and gives an address that carries no usable key, which the refusal test
// relies on.
QString voteAddress(const QString& election, const QString& station) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("election"), election);
    query.addQueryItem(QStringLiteral("station"), station);
    return QStringLiteral("/student-vote?") + query.toString(QUrl::FullyEncoded);
}

// Answers only whether the button could be pressed. Whether the ballot opened is known later, when
// the backend has answered, so callers wait for the election's title or for a refusal.
bool openBallot(QWidget* page, const QString& code) {
    typeInto(page, QStringLiteral("Voting code"), code);
    return press(page, QStringLiteral("Open my ballot"));
}

// Follows one phone through a wrong code, a full vote and the return to the code field for the
// next learner. The same page object is used throughout, so leftovers of one step would show up in
// a later one.
TEST(StudentVotePageTest, AFullVoteThenTheNextVoterWithStaffSignedInOnTheDevice) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    const QString station = school.prepareStation();
    AppWindow window(420, 760);
    // A teacher's session is present on the device; the voting page has to work beside it without
    // showing the workspace around itself.
    window.signInAs(school.staff.teacher);
    ASSERT_EQ(window.open(voteAddress(school.election, station)), QStringLiteral("/student-vote"));
    EXPECT_EQ(window.shell(), nullptr) << "outside the workspace";
    QWidget* page = window.page();

    // A wrong code, then a right one.
    ASSERT_TRUE(openBallot(page, QStringLiteral("WRONG1")));
    EXPECT_TRUE(
        showsSoon(page, QStringLiteral("Check the voting code or ask the election officer.")));
    // Typed in lower case on purpose: a learner need not match the case in which the code was
    // issued.
    const QString code = codes[0]["voting_code"].toString().toLower();
    ASSERT_TRUE(openBallot(page, code));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Prefects 2026")));
    // The refusal of the first attempt must be gone once a ballot is open.
    EXPECT_FALSE(showsText(page, QStringLiteral("Check the voting code")));

    // Choices: the review waits for all six; a second candidate of a position moves the mark.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(clickText(page, school.names[i])) << school.names[i].toStdString();
    // The first five learners stand for positions one to five, so five of six positions have a
    // choice now.
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Review ballot (5/6)")));
    EXPECT_FALSE(buttonShowing(page, QStringLiteral("Review ballot (5/6)"))->isEnabled());
    // False also when no radio button carries the name, so a positive answer means both that the
    // choice exists and that it is marked.
    const auto marked = [page](const QString& name) {
        auto* mark = qobject_cast<QRadioButton*>(findWidgetByText(page, name));
        return mark && mark->isChecked();
    };
    EXPECT_TRUE(marked(school.names[0]));
    // The seventh learner is the second candidate of position 1. Choosing that name replaces the
    // first learner's mark, and the count stays at 5 because it counts positions, not clicks.
    ASSERT_TRUE(clickText(page, school.names[6]));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("Review ballot (5/6)"))) << "the same position";
    EXPECT_TRUE(marked(school.names[6])) << "the mark moved";
    EXPECT_FALSE(marked(school.names[0]));
    // The sixth learner belongs to the one position still open, which completes the ballot.
    ASSERT_TRUE(clickText(page, school.names[5]));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Review ballot (6/6)")));

    // open() answers where the window ended up, so a refused navigation shows as the unchanged
    // voting path.
    EXPECT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/student-vote"))
        << "an open ballot cannot be left";
    // Enter on the question to clear the ballot keeps voting.
    ASSERT_TRUE(press(page, QStringLiteral("Clear ballot / next learner")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Clear this ballot?")));
    // Held by a QPointer because the question deletes itself after it is answered; the pointer
    // turning null is the sign awaited below.
    QPointer<QWidget> question = shownDialog(&window.window);
    ASSERT_TRUE(keyOnOpened(question));
    // The question is deleted once the page has acted on its answer.
    ASSERT_TRUE(waitUntil([&] { return !question; }));
    // Carries out the deletions still pending, so the texts are then looked for among the widgets
    // that remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(showsText(page, QStringLiteral("Open my ballot"))) << "Enter cleared the ballot";
    ASSERT_TRUE(press(page, QStringLiteral("Review ballot (6/6)")));
    ASSERT_TRUE(showsSoon(
        page, QStringLiteral("Review all six choices. Your final submission cannot be changed.")));
    // The first learner lost the mark to the seventh, so that name must be missing from the
    // review.
    EXPECT_FALSE(showsText(page, school.names[0])) << "only the chosen candidates are shown";
    ASSERT_TRUE(press(page, QStringLiteral("Confirm and submit my vote")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Your vote has been recorded.")));
    ASSERT_TRUE(press(page, QStringLiteral("Next voter")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Open my ballot")));
    EXPECT_TRUE(fieldLabelled(page, QStringLiteral("Voting code"))->text().isEmpty())
        << "no code is left for the next voter";

    // The same code cannot vote again.
    ASSERT_TRUE(openBallot(page, code));
    // A used code gets the same sentence as a wrong one.
    EXPECT_TRUE(
        showsSoon(page, QStringLiteral("Check the voting code or ask the election officer.")));
}

// The vote reaches the server and is counted, but its answer is lost on the way back. The learner
// is asked to check with the officer and presses again: the same request is answered as the first
// time, and no second ballot is stored.
TEST(StudentVotePageTest, AVoteWhoseAnswerWasLostIsRecordedWhenPressedAgain) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    const QString station = school.prepareStation();
    // Stands between the page and the backend: it passes requests on, keeps a record of them and
    // can drop answers. The window is given its address in place of the backend's.
    ForwardingProxy network;
    AppWindow window(420, 760, network.url());
    ASSERT_EQ(window.open(voteAddress(school.election, station)), QStringLiteral("/student-vote"));
    QWidget* page = window.page();
    ASSERT_TRUE(openBallot(page, codes[0]["voting_code"].toString()));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Prefects 2026")));
    // One candidate for each of the six positions, so the review button is enabled without a
    // further choice.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(clickText(page, school.names[i])) << school.names[i].toStdString();
    ASSERT_TRUE(press(page, QStringLiteral("Review ballot (6/6)")));

    // Recognises the vote by the function name in the request's target. The same test picks the
    // answers to lose and later the requests to compare, so both speak of the same calls.
    const auto isVote = [](const RecordedRequest& request) {
        return request.target.contains("velmora_election_vote_at_station");
    };
    network.loseAnswers(isVote);
    ASSERT_TRUE(press(page, QStringLiteral("Confirm and submit my vote")));
    // The page can't know whether the vote arrived, so it says so and keeps the submit button,
    // which is pressed again below.
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Submission was not confirmed. Ask the election "
                                               "officer before trying again. If it reached the "
                                               "server, this code cannot vote twice.")));
    // An empty filter ends the loss, so the second answer reaches the page.
    network.loseAnswers({});
    ASSERT_TRUE(press(page, QStringLiteral("Confirm and submit my vote")));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("Your vote has been recorded.")));
    EXPECT_FALSE(
        showsText(page, QStringLiteral("Voting is unavailable. Ask the election officer.")));

    // Counted in the table itself and not through the page, since the page would report success
    // even if two ballots had been stored.
    const QJsonArray ballots = TestBackend::get().sql(
        "SELECT count(*)::int AS n FROM velmora_private.election_ballots WHERE election_id = "
        "$1::uuid",
        {school.election});
    EXPECT_EQ(ballots.first().toObject().value("n").toInt(), 1);
    QStringList keys;
    for (const RecordedRequest& request : network.requests())
        if (isVote(request))
            keys.append(QJsonDocument::fromJson(request.body)["p_request_key"].toString());
    // One request for each press; fewer would mean that the second press never reached the
    // network.
    ASSERT_EQ(keys.size(), 2);
    // The repeated key is what lets the server recognise the second request as the first one sent
    // again. A new key for each press would make it look like a second vote.
    EXPECT_EQ(keys[0].toStdString(), keys[1].toStdString()) << "the press again repeats the key";
    // Two missing keys would both read as empty strings and compare equal, so the length is
    // checked as well.
    EXPECT_EQ(keys[0].size(), 36);
}

TEST(StudentVotePageTest, EachStationRefusalInWords) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    const QString station = school.prepareStation();
    const QString code = codes[0]["voting_code"].toString();
    AppWindow window(760, 700);

    // One refusal: the address opened, the code as typed and the sentence the learner should read.
    struct Case {
        QString address;
        QString typed;
        QString sentence;
    };
    // The first case has a valid code but a station key that was never issued. The second has no
    // station, and its code is typed with a hyphen after two characters, so "ABCDEF" would read
    // "AB-CDEF"; the hyphen does no harm and the missing link is what is reported. In the third a
    // surplus character spoils the code, and the learner is told to check it.
    const Case cases[] = {
        {voteAddress(school.election, QStringLiteral("not-a-key")), code,
         QStringLiteral("Ask the election officer to prepare this phone again.")},
        {voteAddress(school.election, QString()), code.left(2) + QStringLiteral("-") + code.mid(2),
         QStringLiteral("Ask the election officer to open the prepared phone link.")},
        {voteAddress(school.election, QString()), code + QStringLiteral("X"),
         QStringLiteral("Voting unavailable. Check your code or ask the election officer.")},
    };
    // Each case opens its address anew, so a sentence left by the previous case can't satisfy the
    // check.
    for (const Case& c : cases) {
        ASSERT_EQ(window.open(c.address), QStringLiteral("/student-vote"));
        ASSERT_TRUE(openBallot(window.page(), c.typed));
        EXPECT_TRUE(showsSoon(window.page(), c.sentence)) << c.sentence.toStdString();
    }

    ASSERT_EQ(window.open(voteAddress(school.election, station)), QStringLiteral("/student-vote"));
    // Five different wrong codes, WRONG0 to WRONG4, are each refused in the ordinary way. The
    // sixth attempt uses the right code and is still turned away, which shows that the limit
    // belongs to the phone and not to the code.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(openBallot(window.page(), QStringLiteral("WRONG%1").arg(i)));
        ASSERT_TRUE(showsSoon(
            window.page(), QStringLiteral("Check the voting code or ask the election officer.")));
    }
    ASSERT_TRUE(openBallot(window.page(), code));
    EXPECT_TRUE(
        showsSoon(window.page(),
                  QStringLiteral(
                      "Too many incorrect codes on this phone. Wait one minute, then try again.")));

    // Voting closes while the phone still shows its link, which cannot be prepared again.
    school.close();
    // Uses another learner's code, right after the limit was reached and without waiting the
    // minute: the closed election is reported before the limit is.
    ASSERT_TRUE(openBallot(window.page(), codes[1]["voting_code"].toString()));
    EXPECT_TRUE(showsSoon(window.page(),
                          QStringLiteral("Voting is unavailable. Ask the election officer.")));
    EXPECT_FALSE(showsText(
        window.page(), QStringLiteral("Ask the election officer to prepare this phone again.")));
}

// An answer whose positions hold something other than a position is no ballot: the learner reads
// the sentence for a ballot that cannot be opened, not an empty ballot.
TEST(StudentVotePageTest, ABallotWhosePositionsAreNotAllPositionsIsNotShown) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    const QString station = school.prepareStation();
    ForwardingProxy network;
    AppWindow window(420, 760, network.url());
    ASSERT_EQ(window.open(voteAddress(school.election, station)), QStringLiteral("/student-vote"));
    // Only the answer to the ballot request is replaced. Its one position is the number 1 instead
    // of an object, and the error code is null, so nothing but the shape of the positions can lead
    // the page to refuse it.
    network.replaceAnswers(
        [](const RecordedRequest& request) {
            return request.target.contains("velmora_election_ballot_at_station");
        },
        R"({"school_name": "Hill View", "title": "House captains", "positions": [1],)"
        R"( "error_code": null})");
    ASSERT_TRUE(openBallot(window.page(), codes[0]["voting_code"].toString()));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Voting unavailable. Check your code or "
                                                        "ask the election officer.")));
    // The title in the replaced answer is well formed, so this makes sure the page did not draw
    // the part of the ballot it could read.
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("House captains")));
}

} // namespace
} // namespace velmora::test
