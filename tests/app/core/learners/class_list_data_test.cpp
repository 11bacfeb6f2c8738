// The class list's rows: checks, names, order, groups and birth dates; and the rules the class
// learners page and its editor apply.
#include "app/core/learners/class_learner_rules.h"
#include "app/core/learners/class_list_data.h"
#include "platform/base/errors.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::app {
namespace {

// A gender left out becomes JSON null, because that is what a default QJsonValue holds; the key is
// missing only when an undefined value is passed. The name order, in contrast, is left out
// whenever it is empty.
QJsonObject learner(const QString& id, const QString& name, const QJsonValue& gender = {},
                    const QString& code = {}, const QString& order = {}) {
    QJsonObject row{{"id", id}, {"full_name", name}, {"student_code", code}};
    if (!gender.isUndefined())
        row.insert("gender", gender);
    if (!order.isEmpty())
        row.insert("name_order", order);
    return row;
}

// Returns the message of a FormatError, or an empty string when nothing was thrown, which cannot
// match an expected sentence. Another kind of exception passes through and fails the test. The
// action comes as a function so that it runs inside the try block.
QString failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& error) {
        return error.message();
    }
    return {};
}

// Keeps the order of the rows, so one comparison checks both the names and the sorting.
QStringList displayNames(const QList<learners::ClassListRow>& rows) {
    QStringList names;
    for (const learners::ClassListRow& row : rows)
        names.append(row.displayName);
    return names;
}

// Only the last word counts as the surname: "Kofi Mensah Boateng" becomes "Boateng Kofi Mensah".
// Runs of spaces and tabs shrink to one space, a single word stays as it is, and a blank name
// gives an empty string instead of an error.
TEST(ClassListDataTest, SurnameFirstMovesTheLastWordToTheFront) {
    const QList<std::pair<QString, QString>> cases{
        {"Kofi Mensah Boateng", "Boateng Kofi Mensah"},
        {"  Ama   Serwaa\tOwusu ", "Owusu Ama Serwaa"},
        {"Kwame", "Kwame"},
        {"   ", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(learners::ClassListData::surnameFirst(name), expected) << name.toStdString();
}

// Three sources decide a name. A name chosen by the user wins; a learner recorded as surname_first
// is left alone, so "Mensah Kofi" is not turned round again; for the others the last word moves to
// the front.
TEST(ClassListDataTest, DisplayNamesFollowTheRecordedOrderAndTheUsersChoice) {
    const QJsonArray learners{
        learner("1", "Ama Serwaa Owusu", "Female", "C1"),
        learner("2", "Mensah Kofi", "Male", "C2", "surname_first"),
        learner("3", "Kwame", "Male", "C3"),
        learner("4", "Yaw Darko", "Male", "C4"),
        learner("5", "Efua Sam", "Female", "C5"),
    };
    // Learner 4 has a real choice, which is trimmed. Learner 5 has only spaces, which count as no
    // choice, so the name falls back to "Sam Efua".
    const QMap<QString, QString> chosen{{"4", "  Darko-Mensah Yaw "}, {"5", "   "}};
    // Sorting uses the name as shown, not as recorded: learner 4 comes first as "Darko-Mensah Yaw"
    // but last as "Yaw Darko" in the second list.
    EXPECT_EQ(
        displayNames(learners::ClassListData::prepare(learners, "all", true, chosen)),
        (QStringList{"Darko-Mensah Yaw", "Kwame", "Mensah Kofi", "Owusu Ama Serwaa", "Sam Efua"}));
    // Without surname first the recorded names stand, still sorted.
    EXPECT_EQ(displayNames(learners::ClassListData::prepare(learners, "all", false)),
              (QStringList{"Ama Serwaa Owusu", "Efua Sam", "Kwame", "Mensah Kofi", "Yaw Darko"}));
}

// The first two names differ only in case and count as equal, so the code decides and B1 comes
// before B2 although it was given second. Abena leads despite the code Z9, because the name is
// compared first.
TEST(ClassListDataTest, EqualNamesInAnyCaseSortByStudentCode) {
    const QJsonArray learners{learner("1", "ama owusu", {}, "B2"),
                              learner("2", "Ama Owusu", {}, "B1"),
                              learner("3", "Abena Owusu", {}, "Z9")};
    // Collects codes instead of names, since the codes are what tells the two equal names apart.
    QStringList codes;
    for (const learners::ClassListRow& row :
         learners::ClassListData::prepare(learners, "all", false))
        codes.append(row.studentCode);
    EXPECT_EQ(codes, (QStringList{"Z9", "B1", "B2"}));
}

// Case and outer spaces are ignored, so "FEMALE " is Female. Abbreviations are not understood: "F"
// falls under Unspecified, together with the learners who have no gender.
TEST(ClassListDataTest, GendersAreReadLooselyAndFilterTheRows) {
    const QJsonArray learners{learner("1", "A One", "FEMALE "), learner("2", "B Two", "F"),
                              learner("3", "C Three", "male"), learner("4", "D Four"),
                              learner("5", "E Five", QJsonValue::Null)};
    const QList<std::pair<QString, QStringList>> cases{
        {"all", {"1", "2", "3", "4", "5"}},
        {"Female", {"1"}},
        {"Male", {"3"}},
        {"Unspecified", {"2", "4", "5"}},
    };
    for (const auto& [filter, ids] : cases) {
        QStringList kept;
        for (const learners::ClassListRow& row :
             learners::ClassListData::prepare(learners, filter, false))
            kept.append(row.id);
        EXPECT_EQ(kept, ids) << filter.toStdString();
    }
    // An unknown filter is refused rather than treated as "all", so a mistyped one cannot quietly
    // export the wrong learners.
    EXPECT_EQ(failureOf([&] { learners::ClassListData::prepare(learners, "girls", false); }),
              "Choose a supported gender filter.");
}

// The records are checked before the filter is applied. Each case asks for "Female", yet the
// faulty record is mostly one the filter would drop, such as the male learner without a name.
TEST(ClassListDataTest, IncompleteRecordsStopTheExportEvenWhenFilteredOut) {
    const QString duplicated =
        "Learner records are incomplete or duplicated. Refresh the class before exporting.";
    const QString nameless = "A learner has no recorded name. Correct it before exporting.";
    // Three ways to an unusable id are covered: used twice, empty, and missing altogether. The
    // last is built by hand because the helper always writes an id.
    const QList<std::pair<QJsonArray, QString>> cases{
        {{learner("1", "A One", "Male"), learner("1", "B Two", "Female")}, duplicated},
        {{learner("", "A One", "Male")}, duplicated},
        {{QJsonObject{{"full_name", "No Id"}}}, duplicated},
        {{learner("1", "A One", "Female"), learner("2", "  ", "Male")}, nameless},
    };
    for (const auto& [learners, sentence] : cases)
        EXPECT_EQ(failureOf([&] { learners::ClassListData::prepare(learners, "Female", false); }),
                  sentence);
    // A numeric id counts as its digits.
    EXPECT_EQ(learners::ClassListData::prepare({QJsonObject{{"id", 7}, {"full_name", "Seven"}}},
                                               "all", false)
                  .first()
                  .id,
              "7");
}

// Two girls and one learner without a gender, with no boys, so a group for boys would be empty and
// must not appear.
TEST(ClassListDataTest, GroupsKeepOnlyGendersWithLearners) {
    const QJsonArray learners{learner("1", "A One", "Female"), learner("2", "B Two"),
                              learner("3", "C Three", "Female")};
    const QList<learners::ClassListRow> rows =
        learners::ClassListData::prepare(learners, "all", false);
    // The second argument asks for separate groups. Girls come before Unspecified, and the two
    // girls are gathered although another learner stands between them.
    const learners::ClassListGroups separate = learners::ClassListData::groups(rows, true);
    ASSERT_EQ(separate.size(), 2);
    EXPECT_EQ(separate[0].first, "Girls");
    EXPECT_EQ(separate[0].second.size(), 2);
    EXPECT_EQ(separate[1].first, "Unspecified");
    // Without separation all three learners share one group with a neutral title.
    const learners::ClassListGroups together = learners::ClassListData::groups(rows, false);
    ASSERT_EQ(together.size(), 1);
    EXPECT_EQ(together[0].first, "Learners");
    EXPECT_EQ(together[0].second.size(), 3);
    // An empty class makes one empty group, or none when separated.
    EXPECT_EQ(learners::ClassListData::groups({}, false).first().second.size(), 0);
    EXPECT_TRUE(learners::ClassListData::groups({}, true).isEmpty());
}

TEST(ClassListDataTest, BirthDatesAreRealDaysOrNone) {
    // A time after the day is ignored, outer spaces are trimmed, and month and day may have a
    // single digit: " 2012-2-9 " is 9 February 2012.
    const QList<std::pair<QJsonValue, QDate>> read{
        {"2014-03-07", QDate(2014, 3, 7)},
        {"2014-03-07T10:00:00Z", QDate(2014, 3, 7)},
        {" 2012-2-9 ", QDate(2012, 2, 9)},
    };
    for (const auto& [value, day] : read)
        EXPECT_EQ(learners::ClassListData::birthDate(value), day) << value.toString().toStdString();
    // A missing or blank date is allowed and gives no value; only text that cannot be read as a
    // day is an error.
    for (const QJsonValue& none : {QJsonValue(), QJsonValue(QJsonValue::Null), QJsonValue("  ")})
        EXPECT_FALSE(learners::ClassListData::birthDate(none).has_value());
    // The sentence depends on how far the reading got. Text without three parts joined by hyphens,
    // like "2014-03", gets the longer one. Three parts that make no real day get the shorter one:
    // April has 30 days, so "2014-04-31" fails there.
    const QList<std::pair<QJsonValue, QString>> refused{
        {"07/03/2014", "A birth date is invalid. Correct it before exporting."},
        {"2014-03", "A birth date is invalid. Correct it before exporting."},
        {"2014-04-31", "A birth date is invalid."},
        {"2014-02-xx", "A birth date is invalid."},
    };
    for (const auto& [value, sentence] : refused)
        EXPECT_EQ(failureOf([&] { learners::ClassListData::birthDate(value); }), sentence)
            << value.toString().toStdString();
}

// Both conditions must hold, and only a real boolean true counts. The text "true", a null and a
// missing key all mean no, so an incomplete assignment never opens the editor.
TEST(ClassLearnerRulesTest, EditingNeedsLearnerManagementInTheCurrentYear) {
    // Builds only the two fields the rule reads; the mark for the current year sits inside the
    // nested year, as in the rows the service lists.
    const auto assignment = [](const QJsonValue& mayRegister, const QJsonValue& current) {
        return QJsonObject{{"can_register_learners", mayRegister},
                           {"academic_years", QJsonObject{{"is_current", current}}}};
    };
    EXPECT_TRUE(learners::class_learners::canEditLearners(assignment(true, true)));
    EXPECT_FALSE(learners::class_learners::canEditLearners(assignment(false, true)));
    EXPECT_FALSE(learners::class_learners::canEditLearners(assignment(true, false)));
    EXPECT_FALSE(learners::class_learners::canEditLearners(assignment("true", true)));
    EXPECT_FALSE(learners::class_learners::canEditLearners(assignment(true, QJsonValue::Null)));
    EXPECT_FALSE(learners::class_learners::canEditLearners(QJsonObject()));
}

TEST(ClassLearnerRulesTest, LearnerLinesShowTheGenderOrSayItIsMissing) {
    EXPECT_EQ(
        learners::class_learners::learnerSubtitle({{"student_code", "B1"}, {"gender", "Female"}}),
        "B1 • Female");
    EXPECT_EQ(learners::class_learners::learnerSubtitle({{"student_code", "B1"}}),
              "B1 • Gender not specified");
    EXPECT_EQ(learners::class_learners::learnerSubtitle(
                  {{"student_code", "B1"}, {"gender", QJsonValue()}}),
              "B1 • Gender not specified");
    // Only a missing or null gender brings the sentence. An empty string counts as a value and is
    // shown as it is, which leaves nothing after the dot.
    EXPECT_EQ(learners::class_learners::learnerSubtitle({{"student_code", "B1"}, {"gender", ""}}),
              "B1 • ");
}

// Both ends are included: 1 January 1900 and the day of `now` pass, while the day before the first
// and the day after the second fail. Blank text passes too, so the date may be left out.
TEST(ClassLearnerRulesTest, DatesMustBeRealPastDaysSince1900) {
    // The current time is passed in, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    for (const char* passes : {"", "  ", "1900-01-01", "2026-12-14", "2016-02-29"})
        EXPECT_TRUE(learners::class_learners::isValidPastDate(passes, now)) << passes;
    // The form is stricter than when the class list reads a birth date: month and day need two
    // digits, and a time after the day is refused.
    for (const char* fails : {"2015-02-30", "2015-2-03", "2015-02-3", "1899-12-31", "2026-12-15",
                              "14/12/2020", "2020-12-14T00:00"})
        EXPECT_FALSE(learners::class_learners::isValidPastDate(fails, now)) << fails;
}

TEST(ClassLearnerRulesTest, SentencesAndFileNames) {
    EXPECT_EQ(learners::class_learners::editorFailure(false, "Choose Male or Female."),
              "Choose Male or Female.");
    // The flag says that the learner was already saved when the failure came. The message then
    // says so before the reason, so that the user retries only the photo. Two spaces separate the
    // parts.
    EXPECT_EQ(learners::class_learners::editorFailure(true, "Upload failed."),
              "Learner details saved. You can retry the photo without creating another learner.  "
              "Upload failed.");
    // The space and the slash each become an underscore, so the class name cannot add a folder to
    // the path.
    EXPECT_EQ(learners::class_learners::exportFileName("Basic 7/A", "xlsx"),
              "Velmora_Basic_7_A_Learners.xlsx");
    // Hyphens, underscores, letters and digits of plain ASCII are kept.
    EXPECT_EQ(learners::class_learners::exportFileName("B5-Gold_2", "pdf"),
              "Velmora_B5-Gold_2_Learners.pdf");
    // Letters outside ASCII are replaced one for one: the name becomes "_d_", and with the
    // underscores of the fixed parts around it two stand side by side on each side.
    EXPECT_EQ(learners::class_learners::exportFileName(QStringLiteral("Ɔdɔ"), "pdf"),
              "Velmora__d__Learners.pdf");
}

} // namespace
} // namespace velmora::app
