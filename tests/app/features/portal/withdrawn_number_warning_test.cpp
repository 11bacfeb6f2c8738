// The withdrawal warning of a guardian's SMS agreement offscreen, its reads held by the test: the
// number is read once the typing rests, and a reply for a number the field no longer holds is
// never shown.
#include "app/features/portal/withdrawn_number_warning.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A read of the withdrawal that the test answers: 0244000001 was withdrawn, once the gate is
// triggered; any other number at once, never withdrawn.
struct HeldReads {
    QAction gate;
    QStringList asked;
    QStringList answered;

    app::WithdrawnNumberWarning::Read read() {
        return [this](QString phone) -> QCoro::Task<std::optional<QDateTime>> {
            asked.append(phone);
            std::optional<QDateTime> withdrawnAt;
            if (phone == QLatin1String("0244000001")) {
                co_await qCoro(&gate, &QAction::triggered);
                withdrawnAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
            }
            answered.append(phone);
            co_return withdrawnAt;
        };
    }
};

TEST(WithdrawnNumberWarningTest, TellsOnlyTheWithdrawalOfTheNumberTheFieldStillHolds) {
    HeldReads reads;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* phone = new QLineEdit;
    column->addWidget(phone);
    column->addWidget(new app::WithdrawnNumberWarning(
        phone, [](const QString&) { return true; }, reads.read()));
    window.resize(600, 200);
    window.show();
    const QString warning =
        QStringLiteral("SMS permission for this number was withdrawn on 5 Mar 2026. Saving with "
                       "the agreement ticked records permission for this number again.");

    // A pause in typing reads the number; while its answer is held, another number is typed and
    // left with Return, and is read and answered at once.
    QTest::keyClicks(phone, QStringLiteral("0244000001"));
    ASSERT_TRUE(
        waitUntil([&] { return reads.asked == QStringList{QStringLiteral("0244000001")}; }));
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("0244000009"));
    QTest::keyClick(phone, Qt::Key_Return);
    ASSERT_EQ(reads.answered, QStringList{QStringLiteral("0244000009")});

    // The late answer for the first number is not shown beside the second.
    reads.gate.trigger();
    ASSERT_TRUE(waitUntil([&] { return reads.answered.size() == 2; }));
    EXPECT_FALSE(showsText(&window, QStringLiteral("was withdrawn on")));

    // Typed again, the withdrawn number is told once its answer comes.
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("0244000001"));
    QTest::keyClick(phone, Qt::Key_Return);
    EXPECT_FALSE(showsText(&window, QStringLiteral("was withdrawn on")));
    reads.gate.trigger();
    EXPECT_TRUE(waitUntil([&] { return showsText(&window, warning); }));
    EXPECT_EQ(reads.asked.size(), 3) << "each rested number is read once";
}

} // namespace
} // namespace velmora::test
