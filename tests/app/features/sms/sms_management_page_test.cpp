// The SMS management page offscreen against the local backend: the guardian contacts in pages,
// permission recorded for every eligible contact at once and for one, a refused phone number in
// the server's own words, a preview then a send read back from the outbox, and a number withdrawn
// through a sibling shown as withdrawn on both tabs, left out of the selection and told as a
// warning when skipped; a full page of contacts and a long history built as far as they are in
// sight and reached by scrolling.
#include "app/theme/styles.h"
#include "tests/support/guardian_sms_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

int outboxRows(const TestSchool& school) {
    return TestBackend::get()
        .sql(QStringLiteral(
                 "SELECT count(*) AS n FROM velmora_private.sms_outbox WHERE school_id = $1::uuid"),
             {school.id})
        .first()
        .toObject()
        .value(QStringLiteral("n"))
        .toVariant()
        .toInt();
}

// A school whose current year's Basic 7 holds 25 learners, each with a guardian number of their
// own; the last learner's number is not a valid one.
TestSchool guardianSchool() {
    QList<GuardianSmsSchool::Learner> learners;
    for (int n = 1; n <= 25; ++n)
        learners.append({QStringLiteral("Learner %1").arg(n, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Guardian %1").arg(n),
                         n == 25 ? QStringLiteral("0123")
                                 : QStringLiteral("0244%1").arg(n, 6, 10, QLatin1Char('0'))});
    return GuardianSmsSchool::create(QStringLiteral("Palm Basic"), learners).school;
}

// Presses the button once the page has drawn it again (the contacts are redrawn on every change).
bool pressSoon(QWidget* root, const QString& text) {
    return waitUntil([&] { return press(root, text); });
}

void confirmIn(AppWindow& window, const QString& box, const QString& button) {
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    if (!box.isEmpty())
        ASSERT_TRUE(clickText(dialog, box));
    ASSERT_TRUE(press(dialog, button));
}

TEST(SmsManagementPageTest, ContactsPagesConsentAndASend) {
    const TestSchool school = guardianSchool();
    AppWindow window(1200, 1000);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("25 contacts \u00b7 0 with SMS permission")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Page 1 of 3 \u00b7 1\u201310 of 25")));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Next")));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Next")));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Page 3 of 3 \u00b7 21\u201325 of 25")));
    ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Contacts per page"),
                             QStringLiteral("20 per page")));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Page 1 of 2 \u00b7 1\u201320 of 25")));

    // Every contact with a valid number at once; the invalid one is left out.
    ASSERT_TRUE(
        press(window.page(), QStringLiteral("Select eligible filtered contacts (max 100)")));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Record verified consent (24)")));
    confirmIn(window,
              QStringLiteral("I confirm every selected guardian has actually given permission."),
              QStringLiteral("Record verified permissions"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Permission recorded for 24 contacts.")));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("25 contacts \u00b7 24 with SMS permission")));

    // The last learner's number: a wrong one is refused in the server's own words.
    typeInto(window.page(), QStringLiteral("Search guardian, student, phone or class"),
             QStringLiteral("learner 25"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("1 contacts \u00b7 0 with SMS permission")));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Learner 25")); }));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Record SMS consent")));
    EXPECT_TRUE(
        showsSoon(window.page(), QStringLiteral("Enter a valid guardian phone number first.")));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Edit phone")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, QStringLiteral("Ghana mobile number"), QStringLiteral("0244 12"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save phone")));
    // Told in the dialog, which stays open with the number as typed.
    EXPECT_TRUE(showsSoon(dialog, QStringLiteral("Enter a valid Ghana mobile number.")));
    EXPECT_EQ(fieldLabelled(dialog, QStringLiteral("Ghana mobile number"))->text(),
              QStringLiteral("0244 12"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));

    // A preview, then the send it allows.
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Send SMS")); }));
    QPlainTextEdit* message = nullptr;
    for (QPlainTextEdit* field : window.page()->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == QStringLiteral("School announcement"))
            message = field;
    ASSERT_NE(message, nullptr);
    message->setPlainText(QStringLiteral("Visit https://example.test"));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Preview recipients and cost")));
    EXPECT_TRUE(
        showsSoon(window.page(), QStringLiteral("Use 1\u2013320 characters without web links.")));
    message->setPlainText(QStringLiteral("School closes at noon on Friday."));
    EXPECT_FALSE(buttonShowing(window.page(), QStringLiteral("Confirm and send SMS"))->isEnabled());
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Preview recipients and cost")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Unique eligible numbers: 24")));
    EXPECT_TRUE(
        showsText(window.page(), QStringLiteral("Preview only \u2014 nothing has been sent.")));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Confirm and send SMS")));
    confirmIn(window, QString(), QStringLiteral("Confirm and send"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("Submitted: 24, failed: 0, duplicates blocked: 0. "
                                                "Submission is not handset delivery.")));
    EXPECT_EQ(outboxRows(school), 24);
    EXPECT_FALSE(buttonShowing(window.page(), QStringLiteral("Confirm and send SMS"))->isEnabled())
        << "a new send needs a new preview";

    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("SMS History")); }));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Refresh")));
    // The 24 were submitted at one moment, in no order among themselves.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral(" \u00b7 submitted")));
    EXPECT_TRUE(
        scrollUntilInView(window.page(), QStringLiteral("Phone ending 0001 \u00b7 submitted")));
}

// Whether the widget, drawn as it is on screen, holds pixels of the colour (its text's ink).
bool drawnIn(QWidget* widget, const QColor& colour) {
    const QImage drawn = widget->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

TEST(SmsManagementPageTest, AWithdrawnNumberIsShownLeftOutAndSkippedGuardiansAreAWarning) {
    // Ama and her brother Kofi share their guardian's number; Esi has her own.
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Basic"), GuardianSmsSchool::siblingsOnOneNumber());
    const TestSchool& school = sms.school;
    // The guardian withdraws through one learner's contact, who then moves to another number.
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));
    sms.changeNumber(QStringLiteral("Ama Boateng"), QStringLiteral("0244000003"));

    AppWindow window(1200, 1000);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("3 contacts \u00b7 0 with SMS permission")));
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Kofi Boateng")); }));
    EXPECT_TRUE(
        showsSoon(window.page(), QStringLiteral("SMS permission: withdrawn for this number")));

    // Kofi's number stays out of the selection; Esi's is withdrawn before the permissions are
    // recorded, so the server skips her and says so.
    ASSERT_TRUE(
        press(window.page(), QStringLiteral("Select eligible filtered contacts (max 100)")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Record verified consent (2)")));
    sms.withdrawThrough(QStringLiteral("Esi Owusu"));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Record verified consent (2)")));
    confirmIn(window,
              QStringLiteral("I confirm every selected guardian has actually given permission."),
              QStringLiteral("Record verified permissions"));
    const QString told = QStringLiteral(
        "Permission recorded for 1 contacts. Warning: 1 contacts were skipped: their phone number "
        "is not valid, or their guardian withdrew permission, which must be reviewed "
        "individually.");
    ASSERT_TRUE(showsSoon(window.page(), told));
    QWidget* outcome = findWidgetByText(window.page(), told);
    ASSERT_NE(outcome, nullptr);
    EXPECT_TRUE(drawnIn(outcome, app::theme::toneColour(app::theme::Tone::Warning)));
    EXPECT_FALSE(drawnIn(outcome, app::theme::toneColour(app::theme::Tone::Success)));
    // The contacts are read again after the reply: the count follows once they are back.
    EXPECT_TRUE(
        showsSoon(window.page(), QStringLiteral("3 contacts \u00b7 1 with SMS permission")));

    // The Send tab tells Kofi's number as withdrawn too, where his guardian is chosen alone.
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Send SMS")); }));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Individual student / guardian")));
    typeInto(window.page(), QStringLiteral("Search by student name"), QStringLiteral("kofi"));
    ASSERT_TRUE(pressSoon(window.page(), QStringLiteral("Kofi Boateng (Basic 7)")));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral("Selected: Kofi Boateng \u00b7 Basic 7 "
                                                        "\u00b7 SMS permission: Withdrawn for "
                                                        "this number")));
}

// The scroll area the page's column stands in.
QScrollArea* columnOf(QWidget* page) {
    for (QWidget* up = findWidgetByText(page, QStringLiteral("SMS History")); up;
         up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    }
    return nullptr;
}

// Scrolls the page's column to its foot until text is drawn in view there (the foot moves as the
// rows reached are measured).
bool scrolledToFootShows(QWidget* page, const QString& text) {
    QScrollArea* column = columnOf(page);
    return column && waitUntil([&] {
               column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
               return showsTextInView(page, text);
           });
}

// A page of 25 contacts and 100 attempts in the history, in a short window: the cards below
// what is in sight are not built until the user scrolls down to them, and then they are drawn
// there, the pager under the contacts too.
TEST(SmsManagementPageTest, LongListsAreBuiltAsFarAsTheUserScrolls) {
    const TestSchool school = guardianSchool();
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.sms_outbox (school_id, created_at, kind, "
                       "to_phone, message, encoding, units, status, sender_id) SELECT $1::uuid, "
                       "now() - n * interval '1 minute', 'guardian', '+23324' || lpad(n::text, "
                       "7, '0'), 'Notice', 'GSM-7', 1, 'submitted', 'VELMORA' FROM "
                       "generate_series(1, 100) n RETURNING id"),
        {school.id});
    AppWindow window(1200, 600);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Contacts per page"),
                             QStringLiteral("50 per page")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Page 1 of 1 \u00b7 1\u201325 of 25")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Learner 01")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Learner 25")));
    EXPECT_TRUE(scrolledToFootShows(window.page(), QStringLiteral("Learner 25")));
    EXPECT_TRUE(showsTextInView(window.page(), QStringLiteral("Page 1 of 1")));

    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("SMS History")); }));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Phone ending 0001 \u00b7 submitted")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Phone ending 0100")));
    EXPECT_TRUE(
        scrolledToFootShows(window.page(), QStringLiteral("Phone ending 0100 \u00b7 submitted")));
}

} // namespace
} // namespace velmora::test
