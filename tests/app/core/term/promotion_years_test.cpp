// Which years a promotion runs between, from the years' names.
#include "app/core/term/promotion_years.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora::app::term::promotion_years;

namespace {

// Builds one year row. An undefined name leaves the key out altogether, while a null name is
// stored as JSON null, so the cases below can tell a missing name from an empty one.
QJsonObject year(const char* id, const QJsonValue& name, bool current = false) {
    QJsonObject row{{QStringLiteral("id"), QString::fromLatin1(id)},
                    {QStringLiteral("is_current"), current}};
    if (!name.isUndefined())
        row.insert(QStringLiteral("name"), name);
    return row;
}

// Keeps the order of the rows, so a comparison checks the sorting as well as the membership. An
// empty array gives an empty string.
QString idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const QJsonValue& row : rows)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids.join(QLatin1Char(','));
}

QString shown(const std::optional<QString>& id) {
    return id ? *id : QStringLiteral("none");
}

} // namespace

// A name counts only when it holds two full years, the second one more than the first, joined by a
// slash or hyphen with optional spaces.
TEST(PromotionYears, StartIsTheFirstYearOfAYearAndTheNextOne) {
    // "2026/2028" fails because the years are not consecutive, "2026/27" because the second year
    // is cut short, and "Year 2026/2027" because other text stands before the years. The en dash
    // is not taken for a hyphen.
    const struct {
        QJsonValue name;
        std::optional<int> start;
    } cases[] = {
        {QStringLiteral("2026/2027"), 2026},     {QStringLiteral("2026-2027"), 2026},
        {QStringLiteral("2026 / 2027"), 2026},   {QStringLiteral("  2026/2027 "), 2026},
        {QStringLiteral("2026/2028"), {}},       {QStringLiteral("2026/27"), {}},
        {QStringLiteral("26/27"), {}},           {QString::fromUtf8("2026–2027"), {}},
        {QStringLiteral("Year 2026/2027"), {}},  {QJsonValue(), {}},
        {QJsonValue(QJsonValue::Undefined), {}},
    };
    // Both sides turn a missing start into -1, which none of the expected years equals, so "no
    // start" can only match "no start".
    for (const auto& c : cases)
        EXPECT_EQ(start(year("y", c.name)).value_or(-1), c.start.value_or(-1))
            << c.name.toString().toStdString();
}

TEST(PromotionYears, LaterYearsComeEarliestFirstAfterTheSource) {
    // The rows run from latest to earliest, so the expected ascending order cannot come from the
    // input. "twin" starts in 2026 just like "y27": it is not later than "y27", yet both follow
    // "y26", in the order they were given.
    const QJsonArray years{
        year("y29", QStringLiteral("2028/2029")),       year("y28", QStringLiteral("2027-2028")),
        year("y27", QStringLiteral("2026/2027")),       year("twin", QStringLiteral("2026 - 2027")),
        year("odd", QStringLiteral("Transition year")), year("y26", QStringLiteral("2025/2026"))};
    // A source whose name has no start, an id not in the list and no source at all each give an
    // empty list, as does the last year.
    const struct {
        std::optional<QString> source;
        const char* later;
    } cases[] = {{QStringLiteral("y27"), "y28,y29"}, {QStringLiteral("y26"), "y27,twin,y28,y29"},
                 {QStringLiteral("y29"), ""},        {QStringLiteral("odd"), ""},
                 {QStringLiteral("gone"), ""},       {std::nullopt, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(later(years, c.source)), QString::fromLatin1(c.later))
            << shown(c.source).toStdString();
}

TEST(PromotionYears, ChooseKeepsPreferencesThatFitElseTheCurrentYearAndTheNextOne) {
    const QJsonArray years{year("y28", QStringLiteral("2027/2028")),
                           year("y27", QStringLiteral("2026/2027"), true),
                           year("y26", QStringLiteral("2025/2026"))};
    // Without a current year the source is the first row, here the latest one. Nothing starts
    // after 2027, so the target stays empty: "y28 none".
    const QJsonArray noCurrent{year("y28", QStringLiteral("2027/2028")),
                               year("y27", QStringLiteral("2026/2027"))};
    const struct {
        const char* why;
        QJsonArray years;
        std::optional<QString> source;
        std::optional<QString> target;
        const char* chosen;
    } cases[] = {
        {"no years", {}, std::nullopt, std::nullopt, "none none"},
        {"the current year", years, std::nullopt, std::nullopt, "y27 y28"},
        {"the first year without a current one", noCurrent, std::nullopt, std::nullopt, "y28 none"},
        {"a preferred source", years, QStringLiteral("y26"), std::nullopt, "y26 y27"},
        {"a preferred later target", years, QStringLiteral("y26"), QStringLiteral("y28"),
         "y26 y28"},
        {"a target before the source falls back", years, QStringLiteral("y27"),
         QStringLiteral("y26"), "y27 y28"},
        {"an unknown source falls back", years, QStringLiteral("gone"), std::nullopt, "y27 y28"},
    };
    // The target is judged against the source actually chosen: with "y27" as source, the preferred
    // "y26" starts earlier and gives way to the next year, "y28".
    for (const auto& c : cases) {
        const Choice choice = choose(c.years, c.source, c.target);
        EXPECT_EQ(shown(choice.source) + QLatin1Char(' ') + shown(choice.target),
                  QString::fromLatin1(c.chosen))
            << c.why;
    }
}
