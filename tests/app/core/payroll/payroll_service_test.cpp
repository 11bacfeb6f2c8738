// PayrollService against the local backend: set-ups, a run from draft to paid, deductions, and
// the refusals of another school and of a teacher.
#include "app/core/payroll/payroll_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::Money;
using app::payroll::Compensation;
using app::payroll::Deductions;
using app::payroll::PayrollService;

// Dereferences the parsed amount without a check, so callers must pass a valid one.
Money money(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Reads the named amounts of a row as Money and joins them with spaces in the order of the keys,
// so one string comparison covers several figures, as in "344.65 855.35".
QString figures(const QJsonValue& row, const QStringList& keys) {
    QStringList shown;
    for (const QString& key : keys)
        shown.append(Money::of(row[key]).plain());
    return shown.join(QLatin1Char(' '));
}

class PayrollServiceTest : public ::testing::Test {
protected:
    // Besides the basic salary and the housing, a further allowance of 200 is part of each set-up
    // made here, so a basic salary of 1000 without housing gives a gross pay of 1200. The blank
    // notes are there to be stored as null.
    Compensation pay(const QString& staff, const char* basic, const char* housing,
                     const QString& frequency = QStringLiteral("monthly")) {
        return {staff,      money(basic), money(housing),    money("200"),
                money("0"), frequency,    QDate(2026, 1, 1), QStringLiteral("  ")};
    }

    // Initialised in this order, as the teacher is added through school and service is built on
    // its administrator's client. The teacher's name has letters beyond Latin-1, which must come
    // back from the backend unchanged.
    TestSchool school = TestSchool::create();
    StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ɛsi Ŋkansa"));
    PayrollService service{*school.admin.client};
    const QDate june{2026, 6, 1};
    const QDate juneEnd{2026, 6, 30};
};

} // namespace

// The steps build on one another: set-ups must exist before the run is generated, deductions are
// edited while it is a draft, and approval comes before payment. The backend refuses moves that do
// not fit the status, so the order cannot be changed freely.
TEST_F(PayrollServiceTest, ARunGoesFromDraftToPaidWithTheBackendsFigures) {
    runTask(service.saveCompensation(pay(school.admin.userId, "3000", "500")));
    // A set-up that the next line replaces. Had it survived, three set-ups would be listed instead
    // of two.
    runTask(service.saveCompensation(pay(teacher.userId, "1", "0")));
    runTask(service.saveCompensation(pay(teacher.userId, "1000", "0", QStringLiteral("weekly"))));
    const QJsonArray setups = runTask(service.compensation());
    ASSERT_EQ(setups.size(), 2) << "a second save replaces the set-up";
    EXPECT_TRUE(setups.first()[QStringLiteral("notes")].isNull()) << "blank notes are null";

    // A period of a single day is accepted. This run is not generated and stays a draft until it
    // is voided at the end.
    const QString older =
        runTask(service.createRun(QStringLiteral("May"), QDate(2026, 5, 1), QDate(2026, 5, 1)));
    // Created after May and also later in its period; the padded label must come back trimmed.
    const QString run = runTask(service.createRun(QStringLiteral("  June 2026 "), june, juneEnd));
    const QJsonArray runs = runTask(service.runs());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.first()[QStringLiteral("id")].toString(), run) << "newest period first";
    EXPECT_EQ(runs.first()[QStringLiteral("label")].toString(), QStringLiteral("June 2026"));
    EXPECT_EQ(runs.last()[QStringLiteral("id")].toString(), older);

    runTask(service.generateRun(run));
    const QStringList keys{QStringLiteral("gross_salary"), QStringLiteral("ssnit_employee"),
                           QStringLiteral("paye_tax"), QStringLiteral("net_salary")};
    QJsonArray entries = runTask(service.entries(run));
    ASSERT_EQ(entries.size(), 2);
    QJsonObject weekly;
    // Picked by staff id, so the check does not depend on the order of the entries.
    for (const QJsonValue& entry : entries)
        if (entry[QStringLiteral("staff_user_id")].toString() == teacher.userId)
            weekly = entry.toObject();
    // Gross is 1000 + 200, not multiplied up to a month although the set-up is weekly. The net pay
    // is 1200 - 55 - 193.60 = 951.40.
    EXPECT_EQ(figures(weekly, keys), QStringLiteral("1200.00 55.00 193.60 951.40"));
    EXPECT_EQ(weekly[QStringLiteral("school_users")][QStringLiteral("full_name")].toString(),
              QStringLiteral("Ɛsi Ŋkansa"));

    // The backend works out the totals anew from the three amounts: 55 + 189.60 + 100.05 = 344.65
    // in deductions, and 1200 - 344.65 = 855.35 net. The padded note is stored trimmed.
    runTask(service.updateEntry({weekly[QStringLiteral("id")].toString(), money("55"),
                                 money("189.6"), money("100.05"), QStringLiteral(" Loan ")}));
    for (const QJsonValue& entry : runTask(service.entries(run)))
        if (entry[QStringLiteral("id")] == weekly[QStringLiteral("id")]) {
            EXPECT_EQ(
                figures(entry, {QStringLiteral("total_deductions"), QStringLiteral("net_salary")}),
                QStringLiteral("344.65 855.35"));
            EXPECT_EQ(entry[QStringLiteral("note")].toString(), QStringLiteral("Loan"));
        }

    // Approval locks the entries, so the same kind of change that passed above is now refused.
    runTask(service.approveRun(run));
    EXPECT_EQ(failureOf(service.updateEntry(
                  {weekly[QStringLiteral("id")].toString(), Money(), Money(), Money(), QString()})),
              QStringLiteral("Only entries of a draft payroll run can be changed."));
    // Once paid, the run can be neither reopened nor paid a second time.
    runTask(service.markPaid(run));
    EXPECT_EQ(failureOf(service.reopenRun(run)),
              QStringLiteral("This payroll run cannot be reopened in its current status."));
    EXPECT_EQ(failureOf(service.markPaid(run)),
              QStringLiteral("This payroll run cannot be marked paid in its current status."))
        << "a repeated move is refused";
    const QJsonObject paid = runTask(service.run(run));
    EXPECT_EQ(paid[QStringLiteral("status")].toString(), QStringLiteral("paid"));
    EXPECT_FALSE(paid[QStringLiteral("paid_at")].isNull());
    // The run has two entries, so first and last together are all of them, whichever comes first.
    // The total therefore includes the deductions edited above.
    EXPECT_EQ(Money::of(paid[QStringLiteral("total_net")]),
              Money::of(runTask(service.entries(run)).first()[QStringLiteral("net_salary")]) +
                  Money::of(runTask(service.entries(run)).last()[QStringLiteral("net_salary")]));

    // A draft without entries can be voided, but not twice.
    runTask(service.voidRun(older));
    EXPECT_EQ(failureOf(service.voidRun(older)),
              QStringLiteral("This payroll run cannot be voided in its current status."));
}

// The client is signed out, so the message tells how far a call got: a complaint about the input
// means it was checked first, while the missing school profile means the input had passed.
TEST_F(PayrollServiceTest, InputIsCheckedBeforeAnyRequest) {
    auto signedOut = signedOutClient();
    PayrollService nobody(*signedOut);
    EXPECT_EQ(failureOf(nobody.createRun(QStringLiteral("June"), june, june.addDays(-1))),
              QStringLiteral("Payroll end date cannot be before the start date."));
    // Start and end on the same day pass the date check, so the call goes on to fail for want of a
    // school.
    EXPECT_EQ(failureOf(nobody.createRun(QStringLiteral("June"), june, june)),
              QStringLiteral("Your school profile could not be found."));
    // The entry id is made up, which does not matter because the negative amount is refused before
    // the entry is looked for.
    EXPECT_EQ(failureOf(nobody.updateEntry(
                  {QStringLiteral("x"), Money(), -money("1"), Money(), QString()})),
              QStringLiteral("Deduction amounts cannot be negative."));
    Compensation negative = pay(teacher.userId, "100", "0");
    // One hundredth below zero is enough for a refusal, even though the sum of the pay stays
    // positive.
    negative.otherAllowance = -money("0.01");
    EXPECT_EQ(failureOf(nobody.saveCompensation(negative)),
              QStringLiteral("Salary and allowance amounts cannot be negative."));
    EXPECT_EQ(failureOf(nobody.runs()), QStringLiteral("Your school profile could not be found."));
}

TEST_F(PayrollServiceTest, AnotherSchoolAndATeacherAreRefused) {
    runTask(service.saveCompensation(pay(teacher.userId, "900", "0")));
    const QString run = runTask(service.createRun(QStringLiteral("June"), june, juneEnd));
    runTask(service.generateRun(run));
    const QString entry = runTask(service.entries(run)).first()[QStringLiteral("id")].toString();

    // The caller is an administrator, but of another school, so the refusals rest on who owns the
    // run and not on the role.
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    PayrollService otherAdmin(*other.admin.client);
    // 42501 is PostgreSQL's code for insufficient privilege. The code is compared here because it
    // shows that the database itself turned the call down.
    EXPECT_EQ(errorCodeOf(otherAdmin.generateRun(run)), QStringLiteral("42501"));
    EXPECT_EQ(errorCodeOf(otherAdmin.approveRun(run)), QStringLiteral("42501"));
    EXPECT_EQ(
        errorCodeOf(otherAdmin.updateEntry({entry, Money(), Money(), money("900"), QString()})),
        QStringLiteral("42501"));
    EXPECT_EQ(errorCodeOf(otherAdmin.saveCompensation(pay(teacher.userId, "1", "1"))),
              QStringLiteral("42501"));
    // Reading is not refused with an error; rows of another school are simply absent.
    EXPECT_TRUE(runTask(otherAdmin.runs()).isEmpty());

    PayrollService teacherService(*teacher.client);
    EXPECT_EQ(failureOf(teacherService.approveRun(run)),
              QStringLiteral("Only a school administrator can change payroll runs."));
    EXPECT_EQ(failureOf(teacherService.updateEntry({entry, Money(), Money(), Money(), QString()})),
              QStringLiteral("Only a school administrator can change payroll entries."));
    // A set-up for this teacher was saved at the start, so the empty list means that it is
    // withheld, not that there is none.
    EXPECT_TRUE(runTask(teacherService.compensation()).isEmpty()) << "not even the own pay";

    // Generated from a gross pay of 900 + 200 = 1100. Had the other school's change gone through,
    // other deductions would be 900.00 and the net pay 200.00.
    const QJsonObject unchanged = runTask(service.entries(run)).first().toObject();
    EXPECT_EQ(
        figures(unchanged, {QStringLiteral("other_deductions"), QStringLiteral("net_salary")}),
        QStringLiteral("0.00 975.91"))
        << "the refused changes left the entry as generated";
    // Both attempts to approve the run failed, so it is still a draft.
    EXPECT_EQ(runTask(service.run(run))[QStringLiteral("status")].toString(),
              QStringLiteral("draft"));
}

} // namespace velmora::test
