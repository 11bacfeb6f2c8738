// How the console words keys and counts, filters the registry and tells audit times.
#include "app/core/platform_admin/platform_admin_presentation.h"
#include "tests/support/local_zone.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace app::platform_admin;

// Turns a JSON literal into the array the functions take. Text that does not parse, or whose top
// level is an object, gives an empty array and no error, so a slip in a literal shows up as a
// failed expectation further down.
QJsonArray rows(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

// Keeps the rows' order, so comparing the result checks the order of the schools as well as which
// were kept.
QStringList names(const QList<QJsonObject>& schools) {
    QStringList out;
    for (const QJsonObject& school : schools)
        out.append(school["school_name"].toString());
    return out;
}

// Surrounding spaces are dropped before a value is looked up, so " suspended " reads like
// "suspended". A value without wording of its own has its underscores turned into spaces and keeps
// its case: "Closed_Down" becomes "Closed Down", while "platform_admin" stays in small letters.
TEST(PlatformAdminPresentationTest, Labels) {
    const struct {
        QJsonValue value;
        QString words;
    } cases[] = {
        {QJsonValue(), "Not configured"},
        {QJsonValue("   "), "Not configured"},
        {QJsonValue("active"), "Active"},
        {QJsonValue(" suspended "), "Suspended"},
        {QJsonValue("school_admin"), "School administrator"},
        {QJsonValue("teacher"), "Teacher"},
        {QJsonValue("class_teacher"), "Class teacher"},
        {QJsonValue("platform_admin"), "platform admin"},
        {QJsonValue("waiting_on_school"), "waiting on school"},
        {QJsonValue("Closed_Down"), "Closed Down"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(label(c.value), c.words) << c.value.toString().toStdString();
}

TEST(PlatformAdminPresentationTest, Counts) {
    const struct {
        QJsonValue value;
        qint64 count;
    } cases[] = {{QJsonValue(12), 12}, {QJsonValue("7"), 7},    {QJsonValue("2.5"), 0},
                 {QJsonValue(2.5), 0}, {QJsonValue("many"), 0}, {QJsonValue(), 0},
                 {QJsonValue(""), 0},  {QJsonValue(" 3 "), 3}};
    // The failure message goes through a variant because QJsonValue::toString() gives an empty
    // string for a number.
    for (const auto& c : cases)
        EXPECT_EQ(countOf(c.value), c.count) << c.value.toVariant().toString().toStdString();
}

TEST(PlatformAdminPresentationTest, FilteringTheRegistry) {
    // The last two rows are incomplete on purpose: "Odd School" has no region or district and a
    // status that is neither active nor suspended, and "Bare School" has a name and nothing else.
    const QJsonArray schools = rows(R"([
        {"school_name": "Hill School", "school_code": "HILL", "region": "Ashanti", "district": "Kumasi",
         "platform_status": "active"},
        {"school_name": "Lake School", "school_code": "LAKE", "region": "Volta", "district": "Ho",
         "platform_status": "suspended"},
        {"school_name": "Odd School", "school_code": "ODD", "platform_status": "pending"},
        {"school_name": "Bare School"}])");
    // The query is trimmed, ignores case and may match part of a field, the status included: "
    // SUSP " finds the suspended school. Query and access must both hold, so "hill" with
    // "suspended" keeps nothing. "ho" is Lake School's district but also sits inside the word
    // "School", so there the access value narrows the result.
    const struct {
        QString query;
        QString access;
        QStringList kept;
    } cases[] = {
        {"", "all", {"Hill School", "Lake School", "Odd School", "Bare School"}},
        {"  SUSP ", "all", {"Lake School"}},
        {"kumasi", "all", {"Hill School"}},
        {"school", "active", {"Hill School"}},
        {"ho", "suspended", {"Lake School"}},
        {"hill", "suspended", {}},
        {"nowhere", "all", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(filteredSchools(schools, c.query, c.access)), c.kept)
            << c.query.toStdString() << " / " << c.access.toStdString();
    // A status of "pending" is not active, yet it does not count as suspended either.
    EXPECT_TRUE(isSuspended(schools[1].toObject()));
    EXPECT_FALSE(isSuspended(schools[2].toObject()));
    // The parts run from code to district to region, which is not the order of the keys in the
    // row.
    EXPECT_EQ(schoolPlace(schools[0].toObject()), "HILL • Kumasi • Ashanti");
    EXPECT_EQ(schoolPlace(schools[2].toObject()), "ODD") << "no separator for a missing place";
    EXPECT_EQ(schoolPlace(schools[3].toObject()), "");
}

TEST(PlatformAdminPresentationTest, RecordsAndDetailValues) {
    // Elements that are not objects are dropped one by one: of four, the number and the text go
    // and two remain. A value that is no list at all gives an empty list, not a failure.
    EXPECT_EQ(recordsOf(rows(R"([{"a": 1}, 2, "x", {"b": 2}])")).size(), 2);
    EXPECT_TRUE(recordsOf(QJsonValue("not a list")).isEmpty());
    // A blank text and a null both show as a dash, and a whole number shows without decimals.
    EXPECT_EQ(detailValue(QJsonValue("  ")), "—");
    EXPECT_EQ(detailValue(QJsonValue()), "—");
    EXPECT_EQ(detailValue(QJsonValue("info@hill.test")), "info@hill.test");
    EXPECT_EQ(detailValue(QJsonValue(42)), "42");
}

TEST(PlatformAdminPresentationTest, AuditTimes) {
    // The zone must be set before the first call, since the expected clock times depend on it.
    const LocalZone zone(LocalZone::aheadOfUtc);
    // The zone is five and a half hours ahead: 08:37 UTC shows as 14:07, and 18:37 UTC on 4 March
    // passes midnight and shows as 00:07 on 5 March. A date without a time is shown as it stands,
    // with no clock and no shift. A month of 13 gives the dash, just as unreadable text does.
    const struct {
        QJsonValue value;
        QString shown;
    } cases[] = {
        {QJsonValue("2026-03-05"), "5 Mar 2026"},
        {QJsonValue("2026-03-05T08:37:00.000Z"), "5 Mar 2026, 14:07"},
        {QJsonValue("2026-03-04T18:37:00.123456+00:00"), "5 Mar 2026, 00:07"},
        {QJsonValue("2026-13-40"), "—"},
        {QJsonValue("soon"), "—"},
        {QJsonValue(), "—"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(auditTime(c.value), c.shown) << c.value.toString().toStdString();
}

} // namespace
} // namespace velmora::test
