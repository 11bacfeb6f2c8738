// The payroll page's figures: who counts as active and configured, the entries' sums, what each
// run status offers, and deductions that would leave a negative net pay.
#include "app/core/payroll/payroll_figures.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using velmora::app::Money;
using namespace velmora::app::payroll::payroll_figures;

namespace {

// The profile is a plain JSON value so that a test can pass an object, a list or null.
QJsonObject staff(const char* id, const QJsonValue& profile) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("staff_profiles"), profile}};
}

QJsonObject status(const char* value) {
    return {{QStringLiteral("status"), value}};
}

QJsonObject pay(const char* id, const QJsonValue& basic, const QJsonValue& housing = 0) {
    return {{QStringLiteral("staff_user_id"), id},
            {QStringLiteral("basic_salary"), basic},
            {QStringLiteral("housing_allowance"), housing},
            {QStringLiteral("transport_allowance"), 0.1},
            {QStringLiteral("other_allowance"), 0.2}};
}

} // namespace

TEST(PayrollFigures, ActiveAndConfiguredStaff) {
    const QJsonArray people{
        staff("a", status("active")),
        staff("b", QJsonValue()),                   // no profile: active
        staff("c", QJsonArray{status("inactive")}), // a profile given as a list
        staff("d", status("on_leave")),
        staff("e", QJsonObject()), // no status: active
    };
    // "a" is set up twice to show which entry wins, "b" has an allowance but no basic salary, and
    // "c" has a salary but is inactive.
    const QJsonArray setups{pay("a", 1000), pay("b", 0, 500), pay("a", 1), pay("c", 900)};
    const StaffCounts counts = staffCounts(people, setups);
    // Active are a, b and e. Of these "a" alone has a basic salary, which leaves 3 - 1 = 2 to set
    // up; the salary of the inactive "c" does not count.
    EXPECT_EQ(counts.active, 3);
    EXPECT_EQ(counts.configured, 1) << "allowances without a basic salary need setting up";
    EXPECT_EQ(counts.needsSetup(), 2);
    EXPECT_EQ(payTotal(*compensationFor(setups, QStringLiteral("a"))).plain(),
              QStringLiteral("1000.30"))
        << "the first set-up, the latest effective date, is the one in force";
    // A set-up without a basic salary is still found and totalled, 0 + 500 + 0.1 + 0.2, although
    // it does not count as configured.
    EXPECT_EQ(payTotal(*compensationFor(setups, QStringLiteral("b"))).plain(),
              QStringLiteral("500.30"));
    EXPECT_FALSE(compensationFor(setups, QStringLiteral("e")).has_value());
}

// Amounts arrive as numbers or as text and a null adds nothing: gross is 0.1 + 0.2, deductions are
// 0.05 + 9999999999.99 = 10000000000.04, and net is 0.05 alone.
TEST(PayrollFigures, EntrySumsAreExact) {
    const QJsonArray entries{
        QJsonObject{{QStringLiteral("gross_salary"), 0.1},
                    {QStringLiteral("total_deductions"), 0.05},
                    {QStringLiteral("net_salary"), 0.05}},
        QJsonObject{{QStringLiteral("gross_salary"), 0.2},
                    {QStringLiteral("total_deductions"), "9999999999.99"},
                    {QStringLiteral("net_salary"), QJsonValue()}},
    };
    const EntryTotals totals = entryTotals(entries);
    EXPECT_EQ(totals.staff, 2);
    EXPECT_EQ(ghs(totals.gross), QStringLiteral("GHS 0.30"));
    EXPECT_EQ(ghs(totals.deductions), QStringLiteral("GHS 10,000,000,000.04"));
    EXPECT_EQ(ghs(totals.net), QStringLiteral("GHS 0.05"));
}

// The limit is inclusive: 176 + 400 + 2624 equals the gross pay of 3200 and passes, and 0.01 more
// is refused.
TEST(PayrollFigures, DeductionsStayWithinTheGrossPay) {
    const QJsonObject entry{{QStringLiteral("gross_salary"), "3200.00"}};
    const QString refusal =
        QStringLiteral("Deductions cannot add up to more than the gross pay of GHS 3,200.00.");
    const struct {
        const char* ssnit;
        const char* paye;
        const char* other;
        QString refused;
    } cases[] = {
        {"176", "400", "2624", {}},         // exactly the gross pay: a net pay of 0
        {"176", "400", "2624.01", refusal}, // one pesewa more
        {"0", "0", "50000", refusal},
        {"0", "0", "0", {}},
    };
    for (const auto& c : cases) {
        // The parsed value is dereferenced unchecked, so the amounts in the table must be valid.
        const auto amount = [](const char* text) { return *Money::parse(QLatin1String(text)); };
        EXPECT_EQ(deductionsRefusal(entry, amount(c.ssnit), amount(c.paye), amount(c.other))
                      .value_or(QString()),
                  c.refused)
            << c.other;
    }
}

// A missing status behaves like a draft, the one state in which deductions can be edited. A status
// that is not known offers no moves and no editing, the same as a paid or void run.
TEST(PayrollFigures, EachStatusOffersItsMoves) {
    const struct {
        QJsonValue status;
        QList<RunAction> actions;
        bool editable;
    } cases[] = {
        {QJsonValue(), {RunAction::Generate, RunAction::Approve, RunAction::Void}, true},
        {"draft", {RunAction::Generate, RunAction::Approve, RunAction::Void}, true},
        {"approved", {RunAction::MarkPaid, RunAction::Reopen}, false},
        {"paid", {}, false},
        {"void", {}, false},
        {"archived", {}, false},
    };
    for (const auto& c : cases) {
        // The raw value goes through statusOf first, which is what turns the null of the first
        // case into a usable status.
        const QString shown = statusOf({{QStringLiteral("status"), c.status}});
        EXPECT_EQ(actionsFor(shown), c.actions) << shown.toStdString();
        EXPECT_EQ(deductionsEditable(shown), c.editable) << shown.toStdString();
    }
}

TEST(PayrollFigures, APeriodShowsBothDays) {
    EXPECT_EQ(period({{QStringLiteral("period_start"), "2026-06-01"},
                      {QStringLiteral("period_end"), "2026-06-30"}}),
              QStringLiteral("1 Jun 2026 — 30 Jun 2026"));
    // A date that cannot be read and one that is missing both show as a dash.
    EXPECT_EQ(period({{QStringLiteral("period_start"), "soon"}}), QStringLiteral("- — -"));
}
