// The portal access page offscreen against the local backend, clicked as an administrator: an
// empty school, creating an account, linking learners under "Manage", the invitation buttons as
// the account allows them, a learner account's single learner, the SMS contact and revocation, a
// hurried hand on an invitation button, the SMS agreement of a withdrawn number in both dialogs
// that save it, and the agreement of an account whose number was changed alone.
#include "app/widgets/snack_bar.h"
#include "platform/backend/backend_client.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/guardian_sms_school.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/portal_school.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

QCheckBox* tickBox(QWidget* root, const QString& text) {
    for (QCheckBox* box : root->window()->findChildren<QCheckBox*>())
        if (box->text() == text && box->isVisible())
            return box;
    return nullptr;
}

bool enabled(QWidget* root, const QString& line, const QString& tooltip) {
    QToolButton* button = toolButtonOnLine(root, line, tooltip);
    return button && button->isEnabled();
}

// The warning beside a guardian's SMS agreement for a number withdrawn today.
QString withdrawnToday() {
    return QStringLiteral("SMS permission for this number was withdrawn on %1. Saving with the "
                          "agreement ticked records permission for this number again.")
        .arg(
            QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("d MMM yyyy")));
}

// Each learner's SMS permission line on Guardian Contacts, the learner's details opened.
QStringList permissionsShown(AppWindow& window, const QStringList& learners) {
    EXPECT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    EXPECT_TRUE(showsSoon(window.page(), QStringLiteral(" with SMS permission")));
    const auto isPermission = [](const QString& text) {
        return text.startsWith(QStringLiteral("SMS permission: "));
    };
    for (const QString& learner : learners)
        EXPECT_TRUE(waitUntil([&] { return clickText(window.page(), learner); }));
    QStringList drawn;
    EXPECT_TRUE(waitUntil([&] {
        drawn = drawnTexts(window.page());
        return std::count_if(drawn.cbegin(), drawn.cend(), isPermission) == learners.size();
    }));
    QStringList shown;
    for (const QString& learner : learners) {
        const auto name = std::find(drawn.cbegin(), drawn.cend(), learner);
        const auto line = std::find_if(name, drawn.cend(), isPermission);
        shown.append(learner + QStringLiteral(": ") + (line == drawn.cend() ? QString() : *line));
    }
    return shown;
}

TEST(PortalAccessPageTest, AnAdministratorCreatesLinksInvitesAndRevokes) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addStudent(QStringLiteral("Ama Mensah"));
    hill.school.addStudent(QStringLiteral("Kofi Mensah"));
    AppWindow window(1200, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("No portal accounts have been created yet.")));
    QToolButton* copy = nullptr;
    for (QToolButton* button : window.page()->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Copy portal address"))
            copy = button;
    ASSERT_TRUE(copy);
    copy->click();
    const QString address = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(address.endsWith(QStringLiteral("/#/portal-login?school=") + hill.school.code))
        << address.toStdString();
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Portal sign-in: ") + address));

    // Create: a refusal stays in the dialog with what was typed.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Create access")));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    typeInto(dialog, QStringLiteral("Parent / learner name"), QStringLiteral("Akosua Mensah"));
    typeInto(dialog, QStringLiteral("Email address"), QStringLiteral("akosua-at-home"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(showsSoon(
        dialog, QStringLiteral("Enter the account holder name and a valid email address.")));
    const QString email = TestBackend::uniqueEmail(QStringLiteral("akosua"));
    typeInto(dialog, QStringLiteral("Email address"), email);
    typeInto(dialog, QStringLiteral("Guardian mobile number (e.g. 0241234567)"),
             QStringLiteral("0244123456"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    const QString line = email + QStringLiteral(" · 0244123456");
    ASSERT_TRUE(showsSoon(window.page(),
                          QStringLiteral("Parent / Guardian · active · 0 linked learner(s)")));
    EXPECT_FALSE(enabled(window.page(), line, QStringLiteral("Send account setup invitation")));
    EXPECT_FALSE(enabled(window.page(), line, QStringLiteral("Invite guardian by SMS")));

    // Manage: the search finds by name in any case; a guardian keeps both ticks.
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Manage")));
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Manage Akosua Mensah")));
    typeInto(dialog, QStringLiteral("Find learners"), QStringLiteral("KOFI"));
    ASSERT_TRUE(waitUntil([&] { return tickBox(dialog, QStringLiteral("Kofi Mensah")); }));
    EXPECT_FALSE(tickBox(dialog, QStringLiteral("Ama Mensah")));
    tickBox(dialog, QStringLiteral("Kofi Mensah"))->click();
    typeInto(dialog, QStringLiteral("Find learners"), QString());
    ASSERT_TRUE(waitUntil([&] { return tickBox(dialog, QStringLiteral("Ama Mensah")); }));
    tickBox(dialog, QStringLiteral("Ama Mensah"))->click();
    EXPECT_TRUE(tickBox(dialog, QStringLiteral("Kofi Mensah"))->isChecked());
    ASSERT_TRUE(press(dialog, QStringLiteral("Save access")));
    ASSERT_TRUE(showsSoon(window.page(),
                          QStringLiteral("Parent / Guardian · active · 2 linked learner(s)")));
    EXPECT_TRUE(enabled(window.page(), line, QStringLiteral("Send account setup invitation")));
    EXPECT_TRUE(enabled(window.page(), line, QStringLiteral("Invite guardian by SMS")));

    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Send account setup invitation")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Account setup email sent. The parent "
                                                         "chooses a password and uses it for "
                                                         "future logins.")));
    EXPECT_TRUE(
        TestBackend::get().lastEmailLink(email).contains(QStringLiteral("/#/portal-login")));

    // The SMS contact refuses a number that is not a Ghana mobile number.
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Edit SMS contact and consent")));
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("0141234567"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Enter a valid Ghanaian phone number.")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));

    // Revoke asks first.
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Revoke")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Revoke portal access?")));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Revoke")));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("No portal accounts have been created yet.")));
}

// A double click, or two clicks too far apart to be one, on "Send account setup invitation" sends
// one invitation: the button takes no second press until the first has been answered, though the
// page draws its list anew meanwhile.
TEST(PortalAccessPageTest, AHurriedSecondPressSendsNoSecondInvitation) {
    const PortalSchool hill = PortalSchool::create(QStringLiteral("Hill View Basic School"));
    ForwardingProxy network;
    AppWindow window(1200, 900, network.url());
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    const QString line = hill.parent.email + QStringLiteral(" · No mobile");
    ASSERT_TRUE(showsSoon(window.page(), line));
    const auto invitationsSent = [&] {
        qsizetype sent = 0;
        for (const RecordedRequest& request : network.requests())
            sent += request.target.contains("send-portal-invitation") ? 1 : 0;
        return sent;
    };
    const auto emailsSent = [&] {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT count(*) AS sent FROM velmora_private.email_outbox "
                                "WHERE to_email = lower($1)"),
                 {hill.parent.email})
            .first()
            .toObject()
            .value(QStringLiteral("sent"))
            .toInt();
    };
    const struct {
        const char* hand;
        void (*press)(QWidget*);
    } hands[] = {{"double click", doubleClick}, {"two quick clicks", clickTwice}};
    qsizetype expected = 0;
    for (const auto& hurried : hands) {
        SCOPED_TRACE(hurried.hand);
        QAbstractButton* invite =
            buttonNear(window.page(), line, QStringLiteral("Send account setup invitation"));
        ASSERT_NE(invite, nullptr);
        ASSERT_TRUE(waitUntil([&] { return invite->isEnabled(); }));
        hurried.press(invite);
        ++expected;
        EXPECT_EQ(snackBarSaying(window.page(),
                                 QStringLiteral("Account setup email sent. The parent chooses a "
                                                "password and uses it for future logins.")),
                  QStringLiteral("Account setup email sent. The parent chooses a password and "
                                 "uses it for future logins."));
        // Both presses would have sent at once: a second request would have come by now.
        EXPECT_EQ(invitationsSent(), expected);
        EXPECT_EQ(emailsSent(), expected);
        delete app::SnackBar::current(window.page());
    }
}

// A REST caller that changes an agreeing account's number alone records no permission for the new
// number, and the account's SMS contact opens with the agreement unticked: it shows what is
// recorded. Ticked again and saved, it records permission for the number.
TEST(PortalAccessPageTest, ANumberChangedAloneOpensWithTheAgreementUnticked) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Basic"), {{QStringLiteral("Esi Owusu"), QString(), QString()}});
    const QString email =
        sms.addAccount(QStringLiteral("Esi Owusu"), QStringLiteral("0244000002"), true);
    runTask(sms.school.admin.client->from(QStringLiteral("portal_access"))
                .update({{QStringLiteral("phone"), QStringLiteral("0244000009")}})
                .eq(QStringLiteral("email"), email)
                .execute());
    const QString line = email + QStringLiteral(" · 0244000009");
    const QString agreement = QStringLiteral("Agreed to receive school SMS announcements");

    AppWindow window(1200, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), line));
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Edit SMS contact and consent")));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    ASSERT_TRUE(showsSoon(dialog, agreement));
    QCheckBox* agreed = tickBox(dialog, agreement);
    ASSERT_NE(agreed, nullptr);
    EXPECT_FALSE(agreed->isChecked());

    ASSERT_TRUE(clickText(dialog, agreement));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitUntil([&] { return shownDialog(&window.window) == nullptr; }));
    EXPECT_EQ(sms.contactsShown(),
              QStringList({QStringLiteral("Esi Owusu: recorded (portal account)")}));
}

// Ama and Kofi's guardian withdrew SMS on Guardian Contacts through Ama; Kofi is reached on the
// number of his guardian's portal account. That account's SMS contact says so beside the
// agreement, while the field holds that number; another account's does not. Saving the agreement
// ticked permits the number again, for both learners on it.
TEST(PortalAccessPageTest, TheSmsAgreementTellsTheWithdrawalItOverrides) {
    const GuardianSmsSchool sms =
        GuardianSmsSchool::create(QStringLiteral("Cedar Basic"),
                                  {{QStringLiteral("Ama Boateng"), QStringLiteral("Mr Boateng"),
                                    QStringLiteral("0244000001")},
                                   {QStringLiteral("Kofi Boateng"), QString(), QString()},
                                   {QStringLiteral("Esi Owusu"), QString(), QString()}});
    const QString boateng =
        sms.addAccount(QStringLiteral("Kofi Boateng"), QStringLiteral("0244000001"), true) +
        QStringLiteral(" · 0244000001");
    const QString owusu =
        sms.addAccount(QStringLiteral("Esi Owusu"), QStringLiteral("0244000002"), true) +
        QStringLiteral(" · 0244000002");
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));

    AppWindow window(1200, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), owusu));
    ASSERT_TRUE(clickNear(window.page(), owusu, QStringLiteral("Edit SMS contact and consent")));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Agreed to receive school SMS announcements")));
    EXPECT_FALSE(showsText(dialog, QStringLiteral("was withdrawn on")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));

    ASSERT_TRUE(clickNear(window.page(), boateng, QStringLiteral("Edit SMS contact and consent")));
    ASSERT_TRUE(waitUntil([&] {
        dialog = shownDialog(&window.window);
        return dialog && showsText(dialog, withdrawnToday());
    }));
    typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("0244000009"));
    EXPECT_FALSE(showsText(dialog, QStringLiteral("was withdrawn on")));
    typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("024 400 0001"));
    EXPECT_TRUE(showsSoon(dialog, withdrawnToday()));
    QCheckBox* agreed =
        tickBox(dialog, QStringLiteral("Agreed to receive school SMS announcements"));
    ASSERT_NE(agreed, nullptr);
    EXPECT_TRUE(agreed->isChecked());
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral(" · 024 400 0001")));

    EXPECT_EQ(
        permissionsShown(window, {QStringLiteral("Ama Boateng"), QStringLiteral("Kofi Boateng")}),
        QStringList({QStringLiteral("Ama Boateng: SMS permission: recorded (portal account)"),
                     QStringLiteral("Kofi Boateng: SMS permission: recorded (portal account)")}));
    // Esi is reached on the Owusus' number, whose agreement came before she was linked to it.
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("3 contacts · 2 with SMS permission")));
}

// "Create access" reads the number as typed once the typing rests: a guardian's account on a
// number withdrawn through Ama tells that the agreement permits it again, a learner's account
// does not. Created agreeing, the account permits the number for both learners on it.
TEST(PortalAccessPageTest, CreatingAnAgreeingAccountOnAWithdrawnNumberWarnsFirst) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Basic"), GuardianSmsSchool::siblingsOnOneNumber());
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));

    AppWindow window(1200, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Create access")));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    typeInto(dialog, QStringLiteral("Parent / learner name"), QStringLiteral("Kwame Boateng"));
    const QString email = TestBackend::uniqueEmail(QStringLiteral("kwame"));
    typeInto(dialog, QStringLiteral("Email address"), email);
    typeInto(dialog, QStringLiteral("Guardian mobile number (e.g. 0241234567)"),
             QStringLiteral("024 400 0001"));
    ASSERT_TRUE(showsSoon(dialog, withdrawnToday()));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Account type"), QStringLiteral("Learner")));
    EXPECT_FALSE(showsText(dialog, QStringLiteral("was withdrawn on")));
    ASSERT_TRUE(
        chooseOption(dialog, QStringLiteral("Account type"), QStringLiteral("Parent / Guardian")));
    EXPECT_TRUE(showsText(dialog, withdrawnToday()));

    ASSERT_TRUE(clickText(dialog, QStringLiteral("Guardian agreed to receive school "
                                                 "announcements by SMS")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(showsSoon(window.page(), email.toLower() + QStringLiteral(" · 024 400 0001")));

    EXPECT_EQ(
        permissionsShown(window, {QStringLiteral("Ama Boateng"), QStringLiteral("Kofi Boateng"),
                                  QStringLiteral("Esi Owusu")}),
        QStringList({QStringLiteral("Ama Boateng: SMS permission: recorded (portal account)"),
                     QStringLiteral("Kofi Boateng: SMS permission: recorded (portal account)"),
                     QStringLiteral("Esi Owusu: SMS permission: not recorded")}));
}

// "Guardian SMS contact" reads the number as typed too: on an account that did not agree, with
// another number or none, typing the withdrawn number tells that ticking the agreement permits it
// again.
TEST(PortalAccessPageTest, TypingAWithdrawnNumberInTheSmsContactWarnsFirst) {
    const GuardianSmsSchool sms =
        GuardianSmsSchool::create(QStringLiteral("Cedar Basic"),
                                  {{QStringLiteral("Ama Boateng"), QStringLiteral("Mr Boateng"),
                                    QStringLiteral("0244000001")},
                                   {QStringLiteral("Kofi Boateng"), QStringLiteral("Mr Boateng"),
                                    QStringLiteral("0244000001")}});
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));
    const struct {
        const char* account;
        QString line;
    } accounts[] = {
        {"with another number",
         sms.addAccount(QStringLiteral("Kofi Boateng"), QStringLiteral("0244000003"), false) +
             QStringLiteral(" · 0244000003")},
        {"without a number", sms.addAccount(QStringLiteral("Ama Boateng"), QString(), false) +
                                 QStringLiteral(" · No mobile")},
        {"agreeing, with another number",
         sms.addAccount(QStringLiteral("Kofi Boateng"), QStringLiteral("0244000004"), true) +
             QStringLiteral(" · 0244000004")},
    };

    AppWindow window(1200, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    for (const auto& account : accounts) {
        SCOPED_TRACE(account.account);
        ASSERT_TRUE(showsSoon(window.page(), account.line));
        ASSERT_TRUE(
            clickNear(window.page(), account.line, QStringLiteral("Edit SMS contact and consent")));
        QWidget* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
        typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("0244000001"));
        EXPECT_TRUE(showsSoon(dialog, withdrawnToday()));
        const QPointer<QWidget> open(dialog);
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    }

    // The agreeing account saved with the number, the agreement left ticked, permits it again.
    const QString agreeing = accounts[2].line;
    ASSERT_TRUE(clickNear(window.page(), agreeing, QStringLiteral("Edit SMS contact and consent")));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
    typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("0244000001"));
    ASSERT_TRUE(showsSoon(dialog, withdrawnToday()));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(showsSoon(window.page(), QString(agreeing).replace(QStringLiteral("0244000004"),
                                                                   QStringLiteral("0244000001"))));
    EXPECT_EQ(sms.contactsShown(),
              QStringList({QStringLiteral("Ama Boateng: recorded (portal account)"),
                           QStringLiteral("Kofi Boateng: recorded (portal account)")}));
}

// Where a number holds permission the unticked agreement does not show, both dialogs say so: a
// number permitted on Guardian Contacts (through Esi) or by another guardian's account. Ticked,
// the box tells it and the line goes.
TEST(PortalAccessPageTest, TheDialogsSayWhatHoldsForANumberWhereTheBoxDoesNot) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Basic"), GuardianSmsSchool::siblingsOnOneNumber());
    sms.recordThrough(QStringLiteral("Esi Owusu"));
    sms.addAccount(QStringLiteral("Ama Boateng"), QStringLiteral("0244000005"), true);
    const QString unticked =
        sms.addAccount(QStringLiteral("Esi Owusu"), QStringLiteral("0244000002"), false) +
        QStringLiteral(" · 0244000002");
    const QString onContacts =
        QStringLiteral("SMS permission for this number is recorded on Guardian Contacts.");
    const QString throughAccount = QStringLiteral(
        "SMS permission for this number is recorded through a guardian portal account.");
    const struct {
        const char* road;
        QString number, line;
    } roads[] = {
        {"Create access", QStringLiteral("0244000002"), onContacts},
        {"Create access", QStringLiteral("024 400 0005"), throughAccount},
        {"Guardian SMS contact", QString(), onContacts},
    };

    AppWindow window(1200, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), unticked));
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road + (QStringLiteral(" ") + road.number).toStdString());
        const bool creating = road.number.size() > 0;
        ASSERT_TRUE(waitUntil([&] {
            return creating ? press(window.page(), QStringLiteral("Create access"))
                            : clickNear(window.page(), unticked,
                                        QStringLiteral("Edit SMS contact and consent"));
        }));
        QWidget* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
        if (creating)
            typeInto(dialog, QStringLiteral("Guardian mobile number (e.g. 0241234567)"),
                     road.number);
        EXPECT_TRUE(showsSoon(dialog, road.line));
        ASSERT_TRUE(clickText(dialog, creating ? QStringLiteral("Guardian agreed to receive "
                                                                "school announcements by SMS")
                                               : QStringLiteral("Agreed to receive school SMS "
                                                                "announcements")));
        EXPECT_FALSE(showsText(dialog, road.line));
        const QPointer<QWidget> open(dialog);
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    }
}

// A hurried hand in both dialogs that save a guardian's SMS agreement: the agreement ticked, the
// number withdrawn through Ama typed and "Create" (or Return in the SMS contact's number) pressed
// at once, before the number's read can answer. No save runs before the read nor after it: the
// warning shows, the dialog stays open with the number and its save button free, both learners on
// it stay withdrawn, and only the next press
// ("Create" or "Save") saves, permitting the number again.
TEST(PortalAccessPageTest, AFastReturnOnAWithdrawnNumberShowsTheWarningBeforeAnySave) {
    const struct {
        const char* dialog;
        QString agreement, number;
    } dialogs[] = {
        {"Create access", QStringLiteral("Guardian agreed to receive school announcements by SMS"),
         QStringLiteral("Guardian mobile number (e.g. 0241234567)")},
        {"Guardian SMS contact", QStringLiteral("Agreed to receive school SMS announcements"),
         QStringLiteral("Mobile number (Ghana)")},
    };
    for (const auto& road : dialogs) {
        SCOPED_TRACE(road.dialog);
        const GuardianSmsSchool sms = GuardianSmsSchool::create(
            QStringLiteral("Cedar Basic"), GuardianSmsSchool::siblingsOnOneNumber());
        const QString esiEmail = sms.addAccount(QStringLiteral("Esi Owusu"), QString(), false);
        const QString esiAccount = esiEmail + QStringLiteral(" · No mobile");
        sms.withdrawThrough(QStringLiteral("Ama Boateng"));

        AppWindow window(1200, 900);
        window.signInAs(sms.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
        ASSERT_TRUE(showsSoon(window.page(), esiAccount));
        const bool creating = QLatin1String(road.dialog) == QLatin1String("Create access");
        ASSERT_TRUE(creating ? press(window.page(), QStringLiteral("Create access"))
                             : clickNear(window.page(), esiAccount,
                                         QStringLiteral("Edit SMS contact and consent")));
        QWidget* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog(&window.window)) != nullptr; }));
        const QString email = TestBackend::uniqueEmail(QStringLiteral("kwame")).toLower();
        if (creating) {
            typeInto(dialog, QStringLiteral("Parent / learner name"),
                     QStringLiteral("Kwame Boateng"));
            typeInto(dialog, QStringLiteral("Email address"), email);
        }
        ASSERT_TRUE(clickText(dialog, road.agreement));
        typeInto(dialog, road.number, QStringLiteral("0244000001"));
        const QString saveButton = creating ? QStringLiteral("Create") : QStringLiteral("Save");
        if (creating)
            ASSERT_TRUE(press(dialog, saveButton));
        else
            QTest::keyClick(fieldLabelled(dialog, road.number), Qt::Key_Return);

        const QPointer<QWidget> open(dialog);
        ASSERT_TRUE(waitUntil([&] { return !open || showsText(open, withdrawnToday()); }));
        ASSERT_TRUE(open && open->isVisible()) << "the dialog saved before the warning";
        QPushButton* save = buttonShowing(dialog, saveButton);
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(save->isEnabled()) << "a save runs behind the warning";
        EXPECT_EQ(fieldLabelled(dialog, road.number)->text(), QStringLiteral("0244000001"));
        EXPECT_EQ(sms.contactsShown(), QStringList({QStringLiteral("Ama Boateng: withdrawn"),
                                                    QStringLiteral("Esi Owusu: not recorded"),
                                                    QStringLiteral("Kofi Boateng: withdrawn")}))
            << "nothing was saved";

        ASSERT_TRUE(press(dialog, saveButton));
        ASSERT_TRUE(showsSoon(window.page(),
                              (creating ? email : esiEmail) + QStringLiteral(" · 0244000001")));
        EXPECT_EQ(sms.contactsShown(),
                  QStringList({QStringLiteral("Ama Boateng: recorded (portal account)"),
                               QStringLiteral("Esi Owusu: not recorded"),
                               QStringLiteral("Kofi Boateng: recorded (portal account)")}));
    }
}

} // namespace
} // namespace velmora::test
