// The note beside a guardian's SMS agreement offscreen, its reads held by the test: the number is
// read once the typing rests, a reply for a number the field no longer holds is never shown, and a
// save pressed before the read answers waits for it and gives way to a withdrawal not yet shown.
#include "app/features/portal/sms_agreement_note.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAction>
#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::portal::SmsNumberDecision;

// A read that the test answers: 0244000001 was withdrawn and 0244000002 holds permission recorded
// on Guardian Contacts, each once the gate is triggered; any other number at once, undecided.
struct HeldReads {
    QAction gate;
    QStringList asked;
    QStringList answered;

    app::SmsAgreementNote::Read read() {
        return [this](QString phone) -> QCoro::Task<SmsNumberDecision> {
            asked.append(phone);
            SmsNumberDecision decision;
            if (phone == QLatin1String("0244000001") || phone == QLatin1String("0244000002")) {
                co_await qCoro(&gate, &QAction::triggered);
                const bool withdrawn = phone == QLatin1String("0244000001");
                decision.kind = withdrawn ? SmsNumberDecision::Kind::Withdrawn
                                          : SmsNumberDecision::Kind::Permitted;
                decision.source = withdrawn ? QString() : QStringLiteral("written");
                decision.decidedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
            }
            answered.append(phone);
            co_return decision;
        };
    }
    // Answers every read held, and waits until they have all been answered.
    bool answerHeld() {
        gate.trigger();
        return waitUntil([this] { return answered.size() == asked.size(); });
    }
};

const QString warning =
    QStringLiteral("SMS permission for this number was withdrawn on 5 Mar 2026. Saving with the "
                   "agreement ticked records permission for this number again.");

// A number field, the agreement and the note under them, as the dialogs place them.
struct Form {
    QWidget window;
    QLineEdit* phone = new QLineEdit;
    QCheckBox* agreed = new QCheckBox(QStringLiteral("Agreed"));
    app::SmsAgreementNote* note;
    int saves = 0;

    explicit Form(HeldReads& reads) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(phone);
        column->addWidget(agreed);
        note = new app::SmsAgreementNote(
            phone,
            [this](const QString&) {
                return app::SmsAgreementNote::Agreement{true, agreed->isChecked(), false};
            },
            reads.read());
        column->addWidget(note);
        QObject::connect(agreed, &QCheckBox::toggled, note, [this] { note->retell(); });
        window.resize(600, 200);
        window.show();
    }
    void pressSave() {
        note->saveWhenTold([this] { ++saves; });
    }
    // Types the number and presses Return at once, before any read can answer.
    void typeAndReturn(const QString& number) {
        phone->clear();
        QTest::keyClicks(phone, number);
        QTest::keyClick(phone, Qt::Key_Return);
    }
};

TEST(SmsAgreementNoteTest, TellsOnlyTheDecisionOfTheNumberTheFieldStillHolds) {
    HeldReads reads;
    Form form(reads);

    // A pause in typing reads the number; while its answer is held, another number is typed and
    // left with Return, and is read and answered at once.
    QTest::keyClicks(form.phone, QStringLiteral("0244000001"));
    ASSERT_TRUE(
        waitUntil([&] { return reads.asked == QStringList{QStringLiteral("0244000001")}; }));
    form.typeAndReturn(QStringLiteral("0244000009"));
    ASSERT_EQ(reads.answered, QStringList{QStringLiteral("0244000009")});

    // The late answer for the first number is not shown beside the second.
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_FALSE(showsText(&form.window, QStringLiteral("was withdrawn on")));

    // Typed again, the withdrawn number is told once its answer comes, whether the box is ticked
    // or not; a permission recorded for a number only while the box is unticked.
    form.typeAndReturn(QStringLiteral("0244000001"));
    EXPECT_FALSE(showsText(&form.window, QStringLiteral("was withdrawn on")));
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_TRUE(showsText(&form.window, warning));
    form.agreed->setChecked(true);
    EXPECT_TRUE(showsText(&form.window, warning));
    form.typeAndReturn(QStringLiteral("0244000002"));
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_FALSE(showsText(&form.window, QStringLiteral("is recorded on Guardian Contacts")));
    form.agreed->setChecked(false);
    EXPECT_TRUE(showsText(&form.window, QStringLiteral("SMS permission for this number is "
                                                       "recorded on Guardian Contacts.")));
    EXPECT_EQ(reads.asked.size(), 4) << "each rested number is read once";
}

// The save of a ticked agreement, pressed before the read of the number answers: it waits for the
// answer, runs at once for a number nobody withdrew, and gives way to a withdrawal, which the next
// press saves over. An unticked agreement saves without waiting.
TEST(SmsAgreementNoteTest, ASaveThatRecordsPermissionWaitsAndAWithdrawalIsShownFirst) {
    HeldReads reads;
    Form form(reads);
    form.agreed->setChecked(true);

    form.typeAndReturn(QStringLiteral("0244000002"));
    form.pressSave();
    EXPECT_EQ(form.saves, 0) << "the read has not answered";
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_EQ(form.saves, 1);

    // Two hurried presses on a withdrawn number: the warning, no save.
    form.typeAndReturn(QStringLiteral("0244000001"));
    form.pressSave();
    form.pressSave();
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_TRUE(showsText(&form.window, warning));
    EXPECT_EQ(form.saves, 1);
    form.pressSave();
    EXPECT_EQ(form.saves, 2) << "the press after the warning saves";

    // A number changed while a save waits drops that save.
    form.typeAndReturn(QStringLiteral("0244000001"));
    form.pressSave();
    form.typeAndReturn(QStringLiteral("0244000009"));
    ASSERT_TRUE(reads.answerHeld());
    EXPECT_EQ(form.saves, 2);

    form.agreed->setChecked(false);
    form.typeAndReturn(QStringLiteral("0244000001"));
    form.pressSave();
    EXPECT_EQ(form.saves, 3) << "an unticked agreement records nothing and waits for nothing";
    EXPECT_TRUE(reads.answerHeld());
}

} // namespace
} // namespace velmora::test
