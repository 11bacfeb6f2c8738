// The number rules of the mock screens, as tables of typed texts and backend values.
#include "app/core/exams/mock_data.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::MockData;

// Shared by scores, grade minima and paper weights, which all run up to 100 and are refused with
// the same sentence.
const QString kMarkRule100 =
    QStringLiteral("Enter a mark from 0 to 100, with at most two decimals.");

// The sentence a rule fails with, empty when it passes.
template <typename Call> QString refusalOf(Call call) {
    // Only FormatError is turned into text. Any other exception passes through and fails the test,
    // so it cannot be mistaken for a refusal.
    try {
        call();
    } catch (const FormatError& error) {
        return error.message();
    }
    return {};
}

TEST(MockDataTest, ScoresAcceptBlanksAndAmountsWithinTheMaximumOfTwoDecimals) {
    // An empty value with no refusal means that a blank was accepted as "no mark". In the refused
    // cases the value is not compared.
    struct Case {
        QString text;
        double maximum;
        std::optional<double> value;
        QString refusal;
    };
    // 0.29 is here because 0.29 * 100 gives 28.999... in binary, which a plain test for whole
    // hundredths would refuse. "inf" reads as a number in Qt and must still be turned down. The
    // maximum is printed plainly when whole, as 10000, and with two decimals otherwise, as 50.50.
    const QList<Case> cases{
        {QString(), 100, std::nullopt, {}},
        {QStringLiteral("   "), 100, std::nullopt, {}},
        {QStringLiteral("0"), 100, 0.0, {}},
        {QStringLiteral(" 100 "), 100, 100.0, {}},
        {QStringLiteral("12.34"), 100, 12.34, {}},
        {QStringLiteral("0.29"), 100, 0.29, {}},
        {QStringLiteral("100.01"), 100, std::nullopt, kMarkRule100},
        {QStringLiteral("-1"), 100, std::nullopt, kMarkRule100},
        {QStringLiteral("12.345"), 100, std::nullopt, kMarkRule100},
        {QStringLiteral("twelve"), 100, std::nullopt, kMarkRule100},
        {QStringLiteral("inf"), 100, std::nullopt, kMarkRule100},
        {QStringLiteral("12.345"), 10000, std::nullopt,
         QStringLiteral("Enter a mark from 0 to 10000, with at most two decimals.")},
        {QStringLiteral("51"), 50.5, std::nullopt,
         QStringLiteral("Enter a mark from 0 to 50.50, with at most two decimals.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set inside the lambda, so one call gives both the refusal and the value; it stays empty
        // when the call throws.
        std::optional<double> value;
        EXPECT_EQ(refusalOf([&] { value = MockData::score(c.text, c.maximum); }), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(MockDataTest, GradeMinimaAreNineStrictlyFallingPercentagesEndingAtZero) {
    const QString defaults = QStringLiteral("80.0, 70.0, 60.0, 55.0, 50.0, 45.0, 40.0, 35.0, 0.0");
    EXPECT_EQ(MockData::minima(defaults), (QList<double>{80, 70, 60, 55, 50, 45, 40, 35, 0}));
    // The spaces after the commas are optional, and 100 itself is allowed as the highest minimum.
    EXPECT_EQ(MockData::minima(QStringLiteral("100,90,80,70,60,50,40,30,0")).first(), 100);

    const QString nine = QStringLiteral("Enter nine comma-separated grade minimum percentages.");
    const QString falling = QStringLiteral("Grade minima must decrease from Grade 1 to Grade 9.");
    // A trailing comma makes a tenth, empty part and is refused by count, and "x" gets that same
    // sentence, not the mark rule. Equal neighbours, 70 and 70, are refused like rising ones. A
    // list that falls properly but ends at 5 gets a message of its own.
    const struct {
        QString text;
        QString refusal;
    } refused[]{
        {defaults + QStringLiteral(","), nine},
        {QStringLiteral("80, 70, 60"), nine},
        {QStringLiteral("80, 70, x, 55, 50, 45, 40, 35, 0"), nine},
        {QStringLiteral("80, 70, 70, 55, 50, 45, 40, 35, 0"), falling},
        {QStringLiteral("80, 70, 75, 55, 50, 45, 40, 35, 0"), falling},
        {QStringLiteral("80, 70, 60, 55, 50, 45, 40, 35, 5"),
         QStringLiteral("Grade 9 must start at zero.")},
        {QStringLiteral("100.5, 70, 60, 55, 50, 45, 40, 35, 0"), kMarkRule100},
        {QStringLiteral("80, 70, 60.125, 55, 50, 45, 40, 35, 0"), kMarkRule100},
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusalOf([&] { MockData::minima(c.text); }), c.refusal) << c.text.toStdString();
}

// Maximum and weight are QJsonValue, so a case can pass numbers, text holding a number, or text
// that is no number at all.
QJsonObject paper(const QString& subject, const QString& title, const QJsonValue& maximum,
                  const QJsonValue& weight) {
    return {{QStringLiteral("subject_id"), subject},
            {QStringLiteral("subject_name"), subject},
            {QStringLiteral("title"), title},
            {QStringLiteral("max_score"), maximum},
            {QStringLiteral("weight_percent"), weight}};
}

TEST(MockDataTest, PaperSetsNeedUniqueTitlesAndWeightsOfOneHundredPerSubject) {
    const QString incomplete =
        QStringLiteral("Every paper needs a subject, title, positive maximum and positive weight.");
    // The largest set allowed. Every paper has its own subject, so the repeated title does not
    // clash and each weight of 100 is complete by itself; the 51st paper adds nothing wrong but
    // the count.
    QJsonArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(paper(QStringLiteral("s%1").arg(i), QStringLiteral("Combined"), 100, 100));
    QJsonArray fiftyOne = fifty;
    fiftyOne.append(paper(QStringLiteral("extra"), QStringLiteral("Combined"), 100, 100));
    // Titles are compared without outer spaces or case, so " paper 1 " repeats "Paper 1", but only
    // within one subject. A weight of 120 gets the mark rule and not the sum message, so the range
    // is checked first. A maximum of 0 lies within the mark range and is refused because it must
    // be positive.
    const struct {
        const char* name;
        QJsonArray papers;
        QString refusal;
    } cases[]{
        {"60 and 40 in one subject",
         {paper("m", "Paper 1", 50, 60), paper("m", "Paper 2", 100, 40)},
         {}},
        {"weights as text and decimals",
         {paper("m", "Paper 1", QStringLiteral("50.5"), QStringLiteral("33.33")),
          paper("m", "Paper 2", 100, 66.67)},
         {}},
        {"the same title in two subjects",
         {paper("m", "Combined", 100, 100), paper("e", "Combined", 100, 100)},
         {}},
        {"fifty papers", fifty, {}},
        {"60 and 30",
         {paper("m", "Paper 1", 50, 60), paper("m", "Paper 2", 100, 30)},
         QStringLiteral("Paper weights for each subject must add to 100%.")},
        {"titles differing in case",
         {paper("m", "Paper 1", 50, 50), paper("m", " paper 1 ", 100, 50)},
         QStringLiteral("Use a different title for each paper in a subject.")},
        {"no papers", {}, QStringLiteral("Add between 1 and 50 papers.")},
        {"51 papers", fiftyOne, QStringLiteral("Add between 1 and 50 papers.")},
        {"no subject", {paper("", "Combined", 100, 100)}, incomplete},
        {"blank title", {paper("m", "  ", 100, 100)}, incomplete},
        {"zero maximum", {paper("m", "Combined", 0, 100)}, incomplete},
        {"weight not a number", {paper("m", "Combined", 100, QStringLiteral("all"))}, incomplete},
        {"maximum of three decimals",
         {paper("m", "Combined", 12.345, 100)},
         QStringLiteral("Enter a mark from 0 to 10000, with at most two decimals.")},
        {"weight above 100", {paper("m", "Combined", 100, 120)}, kMarkRule100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf([&] { MockData::validatePapers(c.papers); }), c.refusal) << c.name;
}

TEST(MockDataTest, NumbersReadAndDisplayAsTheScreensShowThem) {
    // Whole numbers are shown without decimals and others with two. -0.001 rounds to zero and must
    // read "0", not "-0.00". Text holding a number counts as that number, while true does not
    // count as 1.
    const struct {
        QJsonValue value;
        QString shown;
    } cases[]{
        {QStringLiteral("12"), QStringLiteral("12")},
        {12.5, QStringLiteral("12.50")},
        {99.25, QStringLiteral("99.25")},
        {-3, QStringLiteral("-3")},
        {QStringLiteral(" 7.1 "), QStringLiteral("7.10")},
        {-0.001, QStringLiteral("0")},
        {QJsonValue(), MockData::missing},
        {QJsonValue::Null, MockData::missing},
        {QStringLiteral("n/a"), MockData::missing},
        {true, MockData::missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MockData::display(c.value), c.shown);
}

TEST(MockDataTest, MarkFieldsStartEmptyUnlessTheStoredMarkIsANumber) {
    // A field showing "Missing" would fail its own mark rule and block saving the paper.
    EXPECT_EQ(MockData::fieldText(QStringLiteral("not a mark")), QString());
    EXPECT_EQ(MockData::fieldText(QJsonValue::Null), QString());
    // A stored zero is a real mark and must not look like an empty field.
    EXPECT_EQ(MockData::fieldText(0), QStringLiteral("0"));
    EXPECT_EQ(MockData::fieldText(QStringLiteral("37.5")), QStringLiteral("37.50"));
    // The round trip: "37.5" is shown as "37.50", and score() reads that text back as 37.5, so
    // saving an untouched field keeps the mark.
    EXPECT_EQ(MockData::score(MockData::fieldText(QStringLiteral("37.5")), 50), 37.5);
}

TEST(MockDataTest, MovementComparesTheFirstAndLatestPercentage) {
    // The result is latest minus first: 62.5 - 50 gives "+12.50", a fall carries a minus, and no
    // change has no sign. 55.3 - 55.1 is not exactly 0.2 in binary, so it has to be rounded before
    // display. If either side is not a number, there is nothing to compare.
    const struct {
        QJsonValue first;
        QJsonValue latest;
        QString movement;
    } cases[]{
        {50, 62.5, QStringLiteral("+12.50 percentage points")},
        {60, 55, QStringLiteral("-5 percentage points")},
        {70, QStringLiteral("70"), QStringLiteral("0 percentage points")},
        {55.1, 55.3, QStringLiteral("+0.20 percentage points")},
        {QJsonValue::Null, 40, QStringLiteral("Not comparable")},
        {40, QStringLiteral("Missing"), QStringLiteral("Not comparable")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MockData::movement(c.first, c.latest), c.movement);
}

TEST(MockDataTest, RowsAreTheObjectsOfAList) {
    // Null and a single object both give an empty list; one object is not taken as a list of one
    // row.
    EXPECT_TRUE(MockData::rows(QJsonValue()).isEmpty());
    EXPECT_TRUE(MockData::rows(QJsonObject{{QStringLiteral("id"), 1}}).isEmpty());
    const QJsonObject first{{QStringLiteral("id"), QStringLiteral("a")}};
    // An empty object is still an object, so it stays as a row and the positions of the others do
    // not shift.
    EXPECT_EQ(MockData::rows(QJsonArray{first, QJsonObject()}),
              (QList<QJsonObject>{first, QJsonObject()}));
    // A list element that is not a row is a malformed reply, not an empty one.
    EXPECT_THROW(MockData::rows(QJsonArray{first, 3}), std::exception);
}

} // namespace
} // namespace velmora::test
