// Filtering the house list, its CSV text read back independently, and who may use the page.
#include "app/core/houses/house_records.h"
#include "platform/base/errors.h"
#include "tests/app/core/elections/csv_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace app::houses;

// Exercises the house page's helpers on rows built in memory: filtering and sorting, the CSV
// export, the reading of records, the file name and the role check. The learner helper builds a
// row in the shape those functions read, and a null class or house id makes the matching name null
// too. The filter cases share one fixed list, while the CSV test adds a row of its own with
// missing values and awkward characters.
QJsonObject learner(const QString& id, const QString& name, const QJsonValue& classId,
                    const QJsonValue& houseId) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("full_name"), name},
            {QStringLiteral("student_code"), QStringLiteral("HB-") + id},
            {QStringLiteral("gender"), QStringLiteral("Female")},
            {QStringLiteral("class_id"), classId},
            {QStringLiteral("class_name"),
             classId.isNull() ? QJsonValue() : QJsonValue(QStringLiteral("Basic 7"))},
            {QStringLiteral("house_id"), houseId},
            {QStringLiteral("house_name"),
             houseId.isNull() ? QJsonValue() : QJsonValue(QStringLiteral("Red House"))}};
}

// The list is out of name order, so an unsorted result fails the first case below.
const QList<QJsonObject> kLearners{
    learner("4", "ɔsei Kwame", "b7", "red"),
    learner("1", "Zainab Issah", "b7", QJsonValue()),
    learner("2", "Ama Mensah", "b8", QJsonValue()),
    learner("3", "Ɛfua Ŋkansa", QJsonValue(), "red"),
    learner("5", "abena Boateng", "b7", "blue"),
};

QStringList idsOf(const QList<QJsonObject>& rows) {
    QStringList ids;
    for (const QJsonObject& row : rows)
        ids.append(row.value(QStringLiteral("id")).toString());
    return ids;
}

// Without lower-casing the order would be 2, 1, 5, 3, 4, because capitals come before small
// letters. Lower-cased, ɔ (U+0254) comes before ɛ (U+025B), which puts learner 4 ahead of learner
// 3.
TEST(HouseRecordsTest, FiltersCombineAndSortByLowerCasedName) {
    struct Case {
        QString classFilter, houseFilter, search;
        QStringList ids;
        const char* why;
    };
    // The filters compare ids, not names, and "none" keeps rows whose house id is null. Conditions
    // must hold together: b8 holds learner 2 and red holds 4 and 3, so asking for both gives
    // nothing.
    const Case cases[] = {
        {"all",
         "all",
         "",
         {"5", "2", "1", "4", "3"},
         "everyone, A to Z by lower-cased character code"},
        {"b7", "none", "", {"1"}, "the unassigned learners of one class"},
        {"all", "red", "", {"4", "3"}, "one house"},
        {"all", "all", "  MENSAH ", {"2"}, "a search in capitals with blanks"},
        {"all", "all", "hb-3", {"3"}, "a search for a learner code"},
        {"b8", "red", "", {}, "nothing matches"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(filterHouseLearners(kLearners, c.classFilter, c.houseFilter, c.search)),
                  c.ids)
            << c.why;
}

TEST(HouseRecordsTest, CsvNamesMissingClassesAndHousesAndReadsBack) {
    QJsonObject noGender = learner("9", "=Ɔsei \"Junior\"", QJsonValue(), QJsonValue());
    noGender.insert(QStringLiteral("gender"), QJsonValue());
    const QString text = schoolHouseCsv({kLearners.at(0), noGender}, QStringLiteral("2026/2027"));
    // Line ends separate the rows and do not close the last one.
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    // The apostrophe before the equals sign keeps a spreadsheet from taking the name as a formula.
    // A null gender becomes an empty field, while a missing class or house gets words.
    const QJsonArray expected{
        QJsonArray{"No.", "Student code", "Name", "Gender", "Current class", "House",
                   "Academic year"},
        QJsonArray{"1", "HB-4", "ɔsei Kwame", "Female", "Basic 7", "Red House", "2026/2027"},
        QJsonArray{"2", "HB-9", "'=Ɔsei \"Junior\"", "", "Not enrolled", "Unassigned", "2026/2027"},
    };
    EXPECT_EQ(readCsvIndependently(text.toUtf8()), expected);
}

TEST(HouseRecordsTest, RecordsFileNameAndRoles) {
    EXPECT_TRUE(houseRecords(QJsonValue()).isEmpty());
    EXPECT_THROW(houseRecords(QJsonArray{1}), VelmoraError);
    EXPECT_THROW(houseRecords(QStringLiteral("houses")), VelmoraError);
    // The outer blanks are trimmed, then each character outside ASCII letters becomes one
    // underscore here: " / Ɔ" gives four and "ɔ " gives two.
    EXPECT_EQ(schoolHouseFileName(QStringLiteral(" Hill / Ɔdɔ School ")),
              "Hill____d__School_School_Houses.csv");
    EXPECT_EQ(schoolHouseFileName(QString()), "School_Houses.csv");
    EXPECT_TRUE(canUseSchoolHouses(QStringLiteral("school_admin")));
    for (const char* role : {"teacher", "class_teacher", "", "platform_admin"})
        EXPECT_FALSE(canUseSchoolHouses(QString::fromLatin1(role))) << role;
}

} // namespace
} // namespace velmora::test
