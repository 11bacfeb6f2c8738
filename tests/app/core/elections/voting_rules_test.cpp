// The station answers in words, the five-character rule, and candidate photos.
#include "app/core/app/linked_route.h"
#include "app/core/elections/candidate_photo.h"
#include "app/core/elections/voting_link.h"
#include "app/core/elections/voting_rules.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace app::elections;

// The checker reports a failure only by throwing, so the test turns the outcome into a string: the
// exception's message, or empty when nothing was thrown.
TEST(VotingRulesTest, StationErrorCodesBecomeSentences) {
    struct Case {
        QJsonObject response;
        QString sentence; // empty: no failure
    };
    // A missing or null error_code passes, whatever else the answer holds. Three codes have a
    // sentence of their own; the other codes here, even the number 7, get the general one.
    const Case cases[] = {
        {{}, {}},
        {{{"error_code", QJsonValue()}, {"title", "Prefects"}}, {}},
        {{{"error_code", "station_required"}},
         "Ask the election officer to prepare this phone again."},
        {{{"error_code", "station_retry"}},
         "Too many incorrect codes on this phone. Wait one minute, then try again."},
        {{{"error_code", "code_unavailable"}},
         "Check the voting code or ask the election officer."},
        {{{"error_code", "election_closed"}}, "Voting is unavailable. Ask the election officer."},
        {{{"error_code", "choices_invalid"}}, "Voting is unavailable. Ask the election officer."},
        {{{"error_code", 7}}, "Voting is unavailable. Ask the election officer."},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message from one case can't carry over into the next.
        QString thrown;
        try {
            checkElectionStationResponse(c.response);
        } catch (const ElectionVotingException& error) {
            thrown = error.message();
        }
        EXPECT_EQ(thrown, c.sentence) << c.sentence.toStdString();
    }
}

// Length is judged after dashes and blanks are dropped: "7k-3m 9" has seven characters but leaves
// five. Small letters count too.
TEST(VotingRulesTest, FiveCharactersWithoutDashesAndBlanksNeedAStation) {
    for (const char* code : {"7K3M9", "7k-3m 9", " 7K3M9 ", "7\tK3M9"})
        EXPECT_TRUE(isStationCode(QString::fromUtf8(code))) << code;
    // Four and six characters fail, and so does "-----": five characters as typed, none once the
    // dashes are gone.
    for (const char* code : {"7K3M", "7K3M9X", "", "-----"})
        EXPECT_FALSE(isStationCode(QString::fromUtf8(code))) << code;
}

// The longer side sets the scale: 1200 to 384 is a factor of 0.32, which takes the height from 600
// to 192.
TEST(VotingRulesTest, PhotosFitWithin384AndStayUnder135000Bytes) {
    QImage wide(1200, 600, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QByteArray jpeg = scaledCandidatePhoto(wide);
    // QBuffer takes a non-const pointer, hence the cast; the bytes are only read here. It refers
    // to jpeg without copying it, so jpeg must outlive the buffer.
    QBuffer buffer(const_cast<QByteArray*>(&jpeg));
    QImageReader reader(&buffer, "JPEG");
    EXPECT_EQ(reader.size(), QSize(384, 192)) << "scaled down keeping its proportions";

    QImage small(100, 80, QImage::Format_RGB32);
    small.fill(Qt::white);
    EXPECT_EQ(QImage::fromData(scaledCandidatePhoto(small)).size(), QSize(100, 80))
        << "a small picture is not enlarged";

    // Base64 turns every 3 bytes into 4 characters: 135,000 / 3 * 4 = 180,000, with no padding.
    EXPECT_EQ(candidatePhotoBase64(QByteArray(135000, 'x')).size(), 180000)
        << "exactly 135,000 bytes are accepted";
    // One byte over the limit throws; the photo is not cut short.
    EXPECT_THROW(candidatePhotoBase64(QByteArray(135001, 'x')), FormatError);
    EXPECT_EQ(candidatePhotoBase64("ab"), "YWI=") << "standard alphabet with padding";
}

// The identifiers contain characters with a meaning in a query. Unencoded, the & in "e 1&x=2"
// would start a second parameter x. Reading the link back through linkedRoute shows that both
// values survive whole.
TEST(VotingRulesTest, ThePhoneLinkIsPercentEncodedAndOpensTheVotingPage) {
    const QUrl website(QStringLiteral("https://school.example.org/"));
    const QString link =
        votingPhoneLink(website, QStringLiteral("e 1&x=2"), QStringLiteral("k+y/#z"));
    EXPECT_EQ(
        link,
        "https://school.example.org/#/student-vote?election=e%201%26x%3D2&station=k%2By%2F%23z");
    const std::optional<router::Location> route = app::app::linkedRoute(QUrl(link), website);
    // ASSERT stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(route);
    EXPECT_EQ(route->path, "/student-vote");
    EXPECT_EQ(route->queryValue(QStringLiteral("election")), "e 1&x=2");
    EXPECT_EQ(route->queryValue(QStringLiteral("station")), "k+y/#z");
}

} // namespace
} // namespace velmora::test
