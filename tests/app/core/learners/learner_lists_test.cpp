// What the learner register and the admissions page show of their loaded lists: the year they
// choose, filters, counts and class names.
#include "app/core/learners/admission_list.h"
#include "app/core/learners/learner_register.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

// The id doubles as the name, so a year's name and its id are expected to be the same text.
QJsonObject year(const QString& id, bool current = false) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), id},
            {QStringLiteral("is_current"), current}};
}

// Passing `Undefined` as the status leaves the key out of the row, which differs from a null or an
// empty status. Without the argument the learner is active.
QJsonObject learner(const QString& id, const QString& name, const QString& code,
                    const QJsonValue& status = QStringLiteral("active")) {
    QJsonObject row{{QStringLiteral("id"), id},
                    {QStringLiteral("full_name"), name},
                    {QStringLiteral("student_code"), code}};
    if (!status.isUndefined())
        row.insert(QStringLiteral("status"), status);
    return row;
}

// The enrolment's id is made from the learner alone, so one list should hold at most one enrolment
// for each learner, or two rows would share an id.
QJsonObject enrolment(const QString& learnerId, const QString& classId) {
    return {{QStringLiteral("id"), QStringLiteral("e-") + learnerId},
            {QStringLiteral("student_id"), learnerId},
            {QStringLiteral("class_id"), classId}};
}

// Keeps the order of the rows, so comparing the result checks the order as well as which rows are
// shown.
QStringList ids(const QList<QJsonObject>& rows) {
    QStringList shown;
    for (const QJsonObject& row : rows)
        shown.append(row.value(QStringLiteral("id")).toString());
    return shown;
}

TEST(ChooseYear, KeepsTheChoiceThenTheCurrentYearThenTheFirst) {
    // The current year stands second on purpose of the checks: falling back to it gives 2026,
    // while falling back to the first would give 2027.
    const QJsonArray years{year(QStringLiteral("2027")), year(QStringLiteral("2026"), true)};
    EXPECT_EQ(learners::chooseYear(years, QStringLiteral("2027")), QStringLiteral("2027"));
    // A choice that is no longer in the list is treated like no choice at all.
    EXPECT_EQ(learners::chooseYear(years, QStringLiteral("gone")), QStringLiteral("2026"));
    EXPECT_EQ(learners::chooseYear(years, QString()), QStringLiteral("2026"));
    EXPECT_EQ(
        learners::chooseYear(QJsonArray{year(QStringLiteral("2027")), year(QStringLiteral("2026"))},
                             QString()),
        QStringLiteral("2027"));
    // With no years loaded even a made choice is dropped, so callers must be ready for an empty
    // id.
    EXPECT_EQ(learners::chooseYear(QJsonArray(), QStringLiteral("2027")), QString());
}

// The four learners each stand for one case: yaw is active and enrolled in a listed class, kama is
// inactive, ama has no status and a class that is not in the list, and capital has the status
// "Active" with a capital letter. Their order is not alphabetical, so any sorting by the register
// would show in the tests.
class LearnerRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.years = QJsonArray{year(QStringLiteral("2026"), true)};
        list.classes = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("b4")},
                                              {QStringLiteral("name"), QStringLiteral("Basic 4")}}};
        list.setLearners(QJsonArray{
            learner(QStringLiteral("yaw"), QStringLiteral("Yaw Boateng"), QStringLiteral("HV-3")),
            learner(QStringLiteral("kama"), QStringLiteral("Kwame Amankwah"),
                    QStringLiteral("HV-2"), QStringLiteral("inactive")),
            learner(QStringLiteral("ama"), QStringLiteral("Ama Mensah"), QStringLiteral("AMA-1"),
                    QJsonValue::Undefined),
            learner(QStringLiteral("capital"), QStringLiteral("Esi Ofori"), QStringLiteral("HV-4"),
                    QStringLiteral("Active"))});
        // The enrolments are handed over together with the year they belong to. The register uses
        // them only while `selectedYear` is that same year, so both must say 2026 for yaw and ama
        // to count as enrolled.
        list.setEnrolments(QJsonArray{enrolment(QStringLiteral("yaw"), QStringLiteral("b4")),
                                      enrolment(QStringLiteral("ama"), QStringLiteral("archived"))},
                           QStringLiteral("2026"));
        list.selectedYear = QStringLiteral("2026");
    }

    // GoogleTest builds a new fixture for each test, so filters and lists changed in one test do
    // not reach the next.
    learners::LearnerRegister list;
};

TEST_F(LearnerRegisterTest, FiltersKeepTheBackendOrder) {
    struct Case {
        QString search;
        QString classId;
        QString status;
        QStringList shown;
    };
    // The filters must all hold at once. In the last case "ama" finds kama, through the surname
    // Amankwah, and ama, but the class b4 holds only yaw, so nothing is left.
    const QList<Case> cases{
        {QString(),
         QString(),
         QStringLiteral("all"),
         {QStringLiteral("yaw"), QStringLiteral("kama"), QStringLiteral("ama"),
          QStringLiteral("capital")}},
        // Name or code, any case, spaces around ignored.
        {QStringLiteral("  ama "),
         QString(),
         QStringLiteral("all"),
         {QStringLiteral("kama"), QStringLiteral("ama")}},
        {QStringLiteral("hv-"),
         QString(),
         QStringLiteral("all"),
         {QStringLiteral("yaw"), QStringLiteral("kama"), QStringLiteral("capital")}},
        {QStringLiteral("   "),
         QString(),
         QStringLiteral("all"),
         {QStringLiteral("yaw"), QStringLiteral("kama"), QStringLiteral("ama"),
          QStringLiteral("capital")}},
        // A missing status is active; "Active" with a capital passes the filter.
        {QString(),
         QString(),
         QStringLiteral("active"),
         {QStringLiteral("yaw"), QStringLiteral("ama"), QStringLiteral("capital")}},
        {QString(), QString(), QStringLiteral("inactive"), {QStringLiteral("kama")}},
        {QString(), QStringLiteral("b4"), QStringLiteral("all"), {QStringLiteral("yaw")}},
        {QStringLiteral("ama"), QStringLiteral("b4"), QStringLiteral("all"), {}},
    };
    for (const Case& c : cases) {
        // All three filters are set on each round, since the register keeps them and a case would
        // otherwise inherit those of the case before.
        list.searchText = c.search;
        list.classFilter = c.classId;
        list.statusFilter = c.status;
        EXPECT_EQ(ids(list.visibleStudents()), c.shown)
            << c.search.toStdString() << " " << c.classId.toStdString() << " "
            << c.status.toStdString();
        // The search text counts untrimmed here: three spaces hide no learner, yet the filters are
        // reported as in use.
        EXPECT_EQ(list.filtersInUse(),
                  !c.search.isEmpty() || !c.classId.isEmpty() || c.status != "all");
    }
}

TEST_F(LearnerRegisterTest, CountsAndClassNames) {
    // The two are yaw and ama, whose missing status counts as active. The count is stricter than
    // the filter, which also lets "Active" through.
    EXPECT_EQ(list.activeCount(), 2); // "Active" with a capital is not counted
    EXPECT_EQ(list.enrolledCount(), 2);
    // Four learners less yaw and ama, who are enrolled. The inactive kama is counted among the
    // unassigned too.
    EXPECT_EQ(list.unassignedCount(), 2);
    EXPECT_EQ(list.className(QStringLiteral("b4")), QStringLiteral("Basic 4"));
    // A class id that is not in the list and an empty one give different texts, so a learner whose
    // class cannot be found is not shown as having none.
    EXPECT_EQ(list.className(QStringLiteral("archived")), QStringLiteral("Class unavailable"));
    EXPECT_EQ(list.className(QString()), QStringLiteral("Not enrolled"));
    EXPECT_EQ(list.yearName(QStringLiteral("2026")), QStringLiteral("2026"));
    EXPECT_EQ(list.yearName(QStringLiteral("gone")), QStringLiteral("this academic year"));
}

TEST_F(LearnerRegisterTest, EnrolmentsOfAnotherYearCountForNothing) {
    // The year changed and its enrolments have not arrived (or failed to): nothing of the
    // earlier year may be shown as this year's, nor removed from it.
    list.selectedYear = QStringLiteral("2027");
    EXPECT_EQ(list.enrolledCount(), 0);
    // All four learners are unassigned, because the enrolments still held belong to 2026.
    EXPECT_EQ(list.unassignedCount(), 4);
    EXPECT_FALSE(list.enrolmentFor(QStringLiteral("yaw")).has_value());
    // A class filter needs an enrolment of the selected year, so until those arrive it hides
    // everyone, even yaw, who was in b4 the year before.
    list.classFilter = QStringLiteral("b4");
    EXPECT_TRUE(list.visibleStudents().isEmpty());
}

// The counts, kept between keys, follow every list that arrives: learners read again, and the
// enrolments of a year chosen later.
TEST_F(LearnerRegisterTest, CountsFollowEachListAsItArrives) {
    // The new list replaces the old one while the enrolments of 2026 stay. Yaw keeps his, so only
    // kofi is unassigned.
    list.setLearners(QJsonArray{
        learner(QStringLiteral("yaw"), QStringLiteral("Yaw Boateng"), QStringLiteral("HV-3")),
        learner(QStringLiteral("kofi"), QStringLiteral("Kofi Asare"), QStringLiteral("HV-5"))});
    EXPECT_EQ(list.activeCount(), 2);
    EXPECT_EQ(list.unassignedCount(), 1);
    list.selectedYear = QStringLiteral("2027");
    list.setEnrolments(QJsonArray{enrolment(QStringLiteral("kofi"), QStringLiteral("b4")),
                                  enrolment(QStringLiteral("yaw"), QStringLiteral("b4")),
                                  enrolment(QStringLiteral("gone"), QStringLiteral("b4"))},
                       QStringLiteral("2027"));
    // The two counts start from different lists. Enrolled counts the three enrolments, including
    // the one of "gone", who is not among the learners. Unassigned counts the listed learners
    // without an enrolment, which gives 0, where subtracting 3 from 2 learners would give -1.
    EXPECT_EQ(list.enrolledCount(), 3);
    EXPECT_EQ(list.unassignedCount(), 0);
    // The order is that of the learners, although kofi's enrolment came first.
    EXPECT_EQ(ids(list.visibleStudents()),
              (QStringList{QStringLiteral("yaw"), QStringLiteral("kofi")}));
}

TEST(AdmissionList, SearchStatusFilterAndStats) {
    // The number and the guardian are derived from the id and the name, so 0003 becomes
    // "ADM-2026-0003" and Esi's guardian "Guardian Esi". An `Undefined` status leaves the key out.
    const auto application = [](const QString& id, const QString& name, const QString& phone,
                                const QJsonValue& status) {
        QJsonObject row{{QStringLiteral("id"), id},
                        {QStringLiteral("application_no"), QStringLiteral("ADM-2026-") + id},
                        {QStringLiteral("full_name"), name},
                        {QStringLiteral("guardian_name"), QStringLiteral("Guardian ") + name},
                        {QStringLiteral("guardian_phone"), phone}};
        if (!status.isUndefined())
            row.insert(QStringLiteral("status"), status);
        return row;
    };
    learners::AdmissionList list;
    list.setApplications(
        QJsonArray{application(QStringLiteral("0003"), QStringLiteral("Ama"),
                               QStringLiteral("024 111 2222"), QStringLiteral("submitted")),
                   application(QStringLiteral("0002"), QStringLiteral("Kofi"),
                               QStringLiteral("020 333 4444"), QStringLiteral("waitlisted")),
                   application(QStringLiteral("0001"), QStringLiteral("Esi"), QString(),
                               QJsonValue::Undefined)});
    // Taken before any filter is set. Each case below compares with it, since the figures must
    // cover all applications and not just those shown.
    const QMap<QString, int> before = list.stats();
    // The search covers phone, guardian and application number in any case. Spaces at the ends are
    // dropped but inner ones count: " 333 4 " becomes "333 4", which is found inside "020 333
    // 4444".
    const QList<std::tuple<QString, QString, QStringList>> cases{
        {QString(),
         QStringLiteral("all"),
         {QStringLiteral("0003"), QStringLiteral("0002"), QStringLiteral("0001")}},
        {QStringLiteral(" 333 4 "), QStringLiteral("all"), {QStringLiteral("0002")}},
        {QStringLiteral("GUARDIAN ESI"), QStringLiteral("all"), {QStringLiteral("0001")}},
        {QStringLiteral("adm-2026-0003"), QStringLiteral("all"), {QStringLiteral("0003")}},
        {QString(), QStringLiteral("waitlisted"), {QStringLiteral("0002")}},
        {QString(), QStringLiteral("draft"), {}}, // a missing status is counted, not filtered
    };
    for (const auto& [search, status, shown] : cases) {
        list.searchText = search;
        list.statusFilter = status;
        EXPECT_EQ(ids(list.visible()), shown) << search.toStdString() << status.toStdString();
        EXPECT_EQ(list.stats(), before);
    }
    EXPECT_EQ(before.value(QStringLiteral("all")), 3);
    // This one is Esi's application, which has no status.
    EXPECT_EQ(before.value(QStringLiteral("draft")), 1);
    EXPECT_EQ(learners::AdmissionList::statusLabel(QStringLiteral("under_review")),
              QStringLiteral("Under review"));
    // A status without a label of its own is shown as it is, so an unknown value stays visible.
    EXPECT_EQ(learners::AdmissionList::statusLabel(QStringLiteral("odd")), QStringLiteral("odd"));
}

} // namespace
} // namespace velmora::app
