// A parent's road through the portal against the local backend: the school grants access to two
// children, the parent asks for the set-up e-mail, chooses a password through its link, signs in,
// switches between the children (a failed switch keeps the child that was shown) and saves the
// published report card, which a result reopened by the school takes away until it is approved
// again.
#include "app/core/config/app_config.h"
#include "app/core/portal/portal_service.h"
#include "app/core/results/results_service.h"
#include "app/features/portal/portal_dashboard_page.h"
#include "app/widgets/page/page_header.h"
#include "platform/documents/document_presenter.h"
#include "platform/host/plugin_registry.h"
#include "tests/app/features/auth/running_app.h"
#include "tests/support/pdf_text.h"
#include "tests/support/portal_school.h"
#include "tests/support/run_task.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Saves shared documents into one folder, as a user who picks a place in the save dialog; the
// application's printing while it lives.
class KeepSaved : public documents::DocumentPresenter {
public:
    explicit KeepSaved(QString path)
        : m_path(std::move(path)) {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), this);
    }
    ~KeepSaved() override {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::printing));
    }
    QString savedName;

    QCoro::Task<bool> print(documents::PdfDocument, QString, QWidget*) override { co_return false; }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    QCoro::Task<bool> save(QByteArray bytes, QString name, QWidget*) override {
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        savedName = name;
        co_return true;
    }

private:
    QString m_path;
};

class PortalRoad : public RunningApp {
protected:
    PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));

    // The parent signs in through the school's portal address, the code filled in.
    void signInAsParent() {
        ASSERT_TRUE(reaches(QStringLiteral("/login")));
        root->router()->go(QStringLiteral("/portal-login?school=") + portal.school.code);
        ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
        typeInto(root.get(), QStringLiteral("Registered email address"), portal.parent.email);
        typeInto(root.get(), QStringLiteral("Password"), portal.parent.password);
        click(QStringLiteral("Sign in"));
        ASSERT_TRUE(reaches(QStringLiteral("/portal")));
    }
};

TEST_F(PortalRoad, AParentSetsAPasswordSignsInSwitchesChildrenAndSavesTheReportCard) {
    QTemporaryDir folder;
    KeepSaved presenter(folder.filePath(QStringLiteral("saved.pdf")));

    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    click(QStringLiteral("Parent & learner portal"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    typeInto(root.get(), QStringLiteral("School code"), portal.school.code.toLower());
    typeInto(root.get(), QStringLiteral("Registered email address"), portal.parent.email);
    click(QStringLiteral("Set or reset my password"));
    ASSERT_TRUE(shows(QStringLiteral("Check your email")));

    links->open(openEmailedLink(portal.parent.email));
    ASSERT_TRUE(reaches(QStringLiteral("/reset-password")));
    ASSERT_TRUE(waitUntil([&] { return client->auth().currentSession().has_value(); }));
    typeInto(root.get(), QStringLiteral("New password"), QStringLiteral("guardian-pass-1"));
    typeInto(root.get(), QStringLiteral("Confirm new password"), QStringLiteral("guardian-pass-1"));
    click(QStringLiteral("Update password"));
    ASSERT_TRUE(shows(QStringLiteral("Password updated")));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));

    typeInto(root.get(), QStringLiteral("Registered email address"),
             portal.parent.email.toUpper() + " ");
    typeInto(root.get(), QStringLiteral("Password"), QStringLiteral("guardian-pass-1"));
    click(QStringLiteral("Sign in"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal")));
    EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("school")),
              portal.school.code.toUpper());
    ASSERT_TRUE(shows(QStringLiteral("74.0")));
    EXPECT_EQ(optionsOf(root.get(), QStringLiteral("Learner")),
              (QStringList{QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Mensah")}));

    // The school unlinks Kofi while the page is open: the switch fails and Ama's figures stay
    // under Ama's name.
    portal.unlink(portal.kofi);
    ASSERT_TRUE(chooseOption(root.get(), QStringLiteral("Learner"), QStringLiteral("Kofi Mensah")));
    ASSERT_TRUE(shows(QStringLiteral("Portal access is not available for this learner.")));
    EXPECT_EQ(dropDownLabelled(root.get(), QStringLiteral("Learner"))->currentText(),
              QStringLiteral("Ama Mensah"));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("74.0")));

    portal.link(portal.kofi);
    ASSERT_TRUE(chooseOption(root.get(), QStringLiteral("Learner"), QStringLiteral("Kofi Mensah")));
    ASSERT_TRUE(shows(QStringLiteral("58.0")));
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("74.0")));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("No published report card is available for "
                                                     "this term.")));

    ASSERT_TRUE(chooseOption(root.get(), QStringLiteral("Learner"), QStringLiteral("Ama Mensah")));
    ASSERT_TRUE(shows(QStringLiteral("Conduct: Respectful")));
    click(QStringLiteral("Download / share report card"));
    ASSERT_TRUE(waitUntil([&] { return !presenter.savedName.isEmpty(); }));
    const QString text = pdfText(folder.filePath(QStringLiteral("saved.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ama Mensah"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MATHEMATICS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Respectful"))) << text.toStdString();

    QToolButton* signOut = toolButtonOnLine(root.get(), QStringLiteral("Parent & Learner Portal"),
                                            QStringLiteral("Sign out"));
    ASSERT_TRUE(signOut);
    clickWidget(signOut);
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("school")),
              portal.school.code.toUpper());
}

TEST_F(PortalRoad, SignInChecksItsFieldsAndSaysWhenTheSchoolHasNotGrantedAccess) {
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    root->router()->go(QStringLiteral("/portal-login?school=ab12&error=Access%20was%20revoked."));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    EXPECT_EQ(fieldLabelled(root.get(), QStringLiteral("School code"))->text(),
              QStringLiteral("AB12"));
    EXPECT_TRUE(showsText(root.get(), QStringLiteral("Access was revoked.")));

    const struct {
        QString code, email, password, error;
    } cases[] = {
        {"", "parent@t.test", "x", "Enter your school code."},
        {"AB12", "parent", "x", "Enter the email address registered by the school."},
        {"AB12", "parent@t.test", "", "Enter your password."},
    };
    for (const auto& c : cases) {
        typeInto(root.get(), QStringLiteral("School code"), c.code);
        typeInto(root.get(), QStringLiteral("Registered email address"), c.email);
        typeInto(root.get(), QStringLiteral("Password"), c.password);
        click(QStringLiteral("Sign in"));
        EXPECT_TRUE(shows(c.error));
    }

    // A wrong password is told in the auth service's own words.
    typeInto(root.get(), QStringLiteral("Registered email address"), portal.parent.email);
    typeInto(root.get(), QStringLiteral("Password"), portal.parent.password + QStringLiteral("x"));
    click(QStringLiteral("Sign in"));
    EXPECT_TRUE(shows(QStringLiteral("Invalid login credentials")));
    EXPECT_FALSE(client->auth().currentSession().has_value());

    // A signed-in parent under a school code without access stays on the page, still signed in.
    typeInto(root.get(), QStringLiteral("Registered email address"), portal.parent.email);
    typeInto(root.get(), QStringLiteral("Password"), portal.parent.password);
    click(QStringLiteral("Sign in"));
    ASSERT_TRUE(shows(QStringLiteral("No active portal access was found for ") +
                      portal.parent.email +
                      QStringLiteral(" at school AB12. Make sure you are using the same email "
                                     "address registered by the school.")));
    EXPECT_EQ(path(), QStringLiteral("/portal-login"));
    EXPECT_TRUE(client->auth().currentSession().has_value());
}

// The school code typed on the sign-in page decides where that sign-in goes: another school's real
// code is refused by name whatever code the address carried, and the parent's own code opens the
// portal even when the address named another school.
TEST_F(PortalRoad, TheTypedSchoolCodeDecidesWhereTheSignInGoes) {
    const TestSchool other = TestSchool::create(QStringLiteral("Lake Side School"));
    const QString refusal = QStringLiteral("No active portal access was found for ") +
                            portal.parent.email + QStringLiteral(" at school ") +
                            other.code.toUpper() +
                            QStringLiteral(". Make sure you are using the same email address "
                                           "registered by the school.");
    const struct {
        const char* name;
        QString address;
        QString typed;
        bool opensPortal;
    } cases[] = {
        {"no code in the address", QStringLiteral("/portal-login"), other.code, false},
        {"the parent's school in the address",
         QStringLiteral("/portal-login?school=") + portal.school.code, other.code, false},
        {"another school in the address", QStringLiteral("/portal-login?school=") + other.code,
         portal.school.code, true},
    };
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runTask(client->auth().signOut());
        root->router()->go(c.address);
        ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
        typeInto(root.get(), QStringLiteral("School code"), c.typed);
        typeInto(root.get(), QStringLiteral("Registered email address"), portal.parent.email);
        typeInto(root.get(), QStringLiteral("Password"), portal.parent.password);
        click(QStringLiteral("Sign in"));
        if (c.opensPortal) {
            ASSERT_TRUE(reaches(QStringLiteral("/portal")));
            EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("school")),
                      c.typed.toUpper());
            EXPECT_TRUE(shows(QStringLiteral("74.0")));
        } else {
            ASSERT_TRUE(shows(refusal));
            // A move the sign-in started in the router has begun by now; the parent stays.
            ASSERT_TRUE(waitUntil([&] { return !root->router()->isNavigating(); }));
            EXPECT_EQ(path(), QStringLiteral("/portal-login"));
            EXPECT_TRUE(client->auth().currentSession().has_value());
        }
    }
}

// The sign-in address the administrator gives parents is the one the invitation e-mail carries,
// the website's with the school's code, and the SMS carries the same address and code; a browser
// stays on the website's page there, and Velmora given the address opens its portal sign-in, with
// the code.
TEST_F(PortalRoad, TheSignInAddressShownIsTheOneInvitationsCarryAndItOpensTheSignIn) {
    // As tools/run builds Velmora: the local backend's own page stands in for the website.
    app::AppConfig::setWebsiteAddress(QUrl(TestBackend::get().url + QStringLiteral("/")));
    const auto restore = qScopeGuard([] { app::AppConfig::setWebsiteAddress({}); });
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    signIn(portal.school.admin.email, portal.school.admin.password);
    ASSERT_TRUE(reaches(QStringLiteral("/dashboard")));
    root->router()->go(QStringLiteral("/portal-access"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-access")));
    const QString label = QStringLiteral("Portal sign-in: ");
    QString shown;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& text : drawnTexts(root.get()))
            if (text.startsWith(label))
                shown = text.mid(label.size());
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown, TestBackend::get().url + QStringLiteral("/#/portal-login?school=") +
                         portal.school.code);

    app::portal::PortalService admin(*portal.school.admin.client);
    runTask(admin.updateSmsContact(portal.access, true, QStringLiteral("0244123456")));
    runTask(admin.sendAccountInvitation(portal.access));
    const QString emailed = TestBackend::get().lastEmailLink(portal.parent.email);
    EXPECT_EQ(emailed, shown);
    runTask(admin.sendSmsInvitation(portal.access));
    const QJsonArray sms = TestBackend::get().sql(
        QStringLiteral("SELECT message FROM velmora_private.sms_outbox WHERE portal_access_id = "
                       "$1 AND kind = 'invite'"),
        {portal.access});
    ASSERT_EQ(sms.size(), 1);
    // The SMS names the code in its own words, before the address.
    EXPECT_TRUE(sms[0]["message"].toString().contains(
        QStringLiteral("School code ") + portal.school.code + QStringLiteral(". Sign in at ") +
        TestBackend::get().url + QStringLiteral("/#/portal-login ")))
        << sms[0]["message"].toString().toStdString();

    click(QStringLiteral("Sign out"));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    // A browser that opens the e-mailed address keeps it: the website's page is the portal. Given
    // to Velmora, the address opens Velmora's own portal sign-in.
    EXPECT_TRUE(browserHandsOn(QUrl(emailed)).isEmpty());
    links->open(QUrl(emailed));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    EXPECT_EQ(fieldLabelled(root.get(), QStringLiteral("School code"))->text(),
              portal.school.code.toUpper());
}

// Each view right the school turns off takes its own part of the page away at the next reload.
TEST_F(PortalRoad, EachRightTurnedOffHidesItsPart) {
    ASSERT_NO_FATAL_FAILURE(signInAsParent());
    auto* page = root->findChild<app::PortalDashboardPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(shows(QStringLiteral("Conduct: Respectful")));
    int loads = 0;
    QObject::connect(page, &app::WorkspacePage::loadingChanged, page,
                     [&loads](bool loading) { loads += loading ? 0 : 1; });

    const struct {
        const char* right;
        QStringList hidden;
        QString kept;
    } cases[] = {
        {"can_view_profile", {"Learner", "Term"}, "Approved results"},
        {"can_view_results", {"Approved results", "Average", "74.0"}, "days present out of"},
        {"can_view_attendance", {"days present out of", "75.0%"}, "Published report card"},
        {"can_view_report_cards", {"Published report card", "Conduct: Respectful"}, "Learner"},
    };
    for (const auto& c : cases) {
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.portal_access SET can_view_profile = $2 <> "
                           "'can_view_profile', can_view_results = $2 <> 'can_view_results', "
                           "can_view_attendance = $2 <> 'can_view_attendance', "
                           "can_view_report_cards = $2 <> 'can_view_report_cards' "
                           "WHERE id = $1::uuid RETURNING id"),
            {portal.access, QString::fromLatin1(c.right)});
        const int before = loads;
        QTest::keyClick(page, Qt::Key_F5);
        ASSERT_TRUE(waitUntil([&] { return loads > before; })) << c.right;
        // Below the page's header, whose title also names the "Learner".
        const auto shownBelowHeader = [page](const QString& text) {
            const QStringList drawn = drawnTexts(page);
            const QStringList header = drawnTexts(page->header());
            return std::any_of(drawn.begin(), drawn.end(), [&](const QString& shown) {
                return shown.contains(text) && !header.contains(shown);
            });
        };
        for (const QString& text : c.hidden)
            EXPECT_FALSE(shownBelowHeader(text)) << c.right << ": " << text.toStdString();
        EXPECT_TRUE(showsText(page, c.kept)) << c.right;
    }
}

// The report-card right alone gives the published card as the school prints it: the dashboard
// keeps the results and the attendance hidden, the downloaded card carries them.
TEST_F(PortalRoad, AReportCardOnlyAccountDownloadsTheWholeCard) {
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.portal_access SET can_view_profile = false, "
                       "can_view_results = false, can_view_attendance = false, "
                       "can_view_report_cards = true WHERE id = $1::uuid RETURNING id"),
        {portal.access});
    QTemporaryDir folder;
    KeepSaved presenter(folder.filePath(QStringLiteral("saved.pdf")));

    ASSERT_NO_FATAL_FAILURE(signInAsParent());
    ASSERT_TRUE(shows(QStringLiteral("Conduct: Respectful")));
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("Approved results")));
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("days present out of")));

    click(QStringLiteral("Download / share report card"));
    ASSERT_TRUE(waitUntil([&] { return !presenter.savedName.isEmpty(); }));
    const QString text = pdfText(folder.filePath(QStringLiteral("saved.pdf"))).simplified();
    for (const QString& printed : {
             QStringLiteral("NAME OF LEARNER: Ama Mensah"),
             QStringLiteral("TOTAL SCORE: 74"),
             QStringLiteral("AVERAGE SCORE: 74"),
             QStringLiteral("POSITION IN CLASS: 1st"),
             QStringLiteral("MATHEMATICS 24 50 74 2 1st"),
             QStringLiteral("ATTENDANCE: 45 OUT OF 60"),
         })
        EXPECT_TRUE(text.contains(printed))
            << printed.toStdString() << " in " << text.toStdString();
}

// A result the school reopens after publishing takes the card away from the portal until the
// school approves it again: meanwhile the card section says the school is updating the card and
// offers nothing to download, then the same card comes back.
TEST_F(PortalRoad, AReopenedResultTakesThePublishedCardAwayUntilItIsApprovedAgain) {
    // The school's results come from marks, as its staff calculate and approve them.
    app::results::ResultsService school(*portal.school.admin.client);
    const QString period =
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.assessment_periods WHERE term_id = $1"),
                 {portal.term})
            .at(0)["id"]
            .toString();
    runTask(school.reopen(period));
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.scores (school_id, assessment_period_id, student_id, "
                       "component_id, raw_score) SELECT p.school_id, p.id, r.student_id, c.id, "
                       "CASE c.sequence_no WHEN 1 THEN r.internal_score ELSE r.exam_score END "
                       "FROM public.assessment_periods p JOIN public.result_records r ON "
                       "r.assessment_period_id = p.id JOIN public.assessment_components c ON "
                       "c.scheme_id = p.scheme_id WHERE p.id = $1 RETURNING id"),
        {period});
    runTask(school.calculate(period));
    runTask(school.approve(period));

    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.pdf"));
    KeepSaved presenter(saved);
    ASSERT_NO_FATAL_FAILURE(signInAsParent());
    auto* page = root->findChild<app::PortalDashboardPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(shows(QStringLiteral("Conduct: Respectful")));
    click(QStringLiteral("Download / share report card"));
    ASSERT_TRUE(waitUntil([&] { return !presenter.savedName.isEmpty(); }));
    const QString published = pdfText(saved).simplified();
    ASSERT_TRUE(published.contains(QStringLiteral("TOTAL SCORE: 74"))) << published.toStdString();

    const QString updating = QStringLiteral("The school is updating this report card.");
    runTask(school.reopen(period));
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(shows(updating));
    for (const QString& withdrawn :
         {QStringLiteral("Download / share report card"), QStringLiteral("Conduct: Respectful")})
        EXPECT_FALSE(showsText(page, withdrawn)) << withdrawn.toStdString();
    EXPECT_FALSE(drawnTexts(page).contains(QStringLiteral("Published")));

    runTask(school.approve(period));
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(shows(QStringLiteral("Conduct: Respectful")));
    EXPECT_FALSE(showsText(page, updating));
    presenter.savedName.clear();
    click(QStringLiteral("Download / share report card"));
    ASSERT_TRUE(waitUntil([&] { return !presenter.savedName.isEmpty(); }));
    EXPECT_EQ(pdfText(saved).simplified(), published);
}

// The school's own road: an administrator creates, links and invites; the invited parent, who has
// no account yet, sets a password from the portal sign-in page and sees the learners granted.
TEST_F(PortalRoad, AnInvitedParentSetsAPasswordAndSeesTheLearnersGranted) {
    app::portal::PortalService admin(*portal.school.admin.client);
    app::portal::PortalAccountDraft draft;
    draft.fullName = QStringLiteral("Yaa Asantewaa");
    draft.email = TestBackend::uniqueEmail(QStringLiteral("invited"));
    runTask(admin.createAccount(draft));
    QString accessId;
    for (const QJsonObject& account : runTask(admin.adminAccounts()))
        if (account["email"] == draft.email)
            accessId = account["id"].toString();
    runTask(admin.saveAccountAccess(accessId, QStringLiteral("active"), {portal.kofi}, {}));
    runTask(admin.sendAccountInvitation(accessId));
    const QString invitation = TestBackend::get().lastEmailLink(draft.email);
    ASSERT_TRUE(
        invitation.endsWith(QStringLiteral("/#/portal-login?school=") + portal.school.code));

    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    root->router()->go(QStringLiteral("/portal-login?school=") + portal.school.code);
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    typeInto(root.get(), QStringLiteral("Registered email address"), draft.email);
    click(QStringLiteral("Set or reset my password"));
    ASSERT_TRUE(shows(QStringLiteral("Check your email")));
    links->open(openEmailedLink(draft.email));
    ASSERT_TRUE(reaches(QStringLiteral("/reset-password")));
    ASSERT_TRUE(waitUntil([&] { return client->auth().currentSession().has_value(); }));
    typeInto(root.get(), QStringLiteral("New password"), QStringLiteral("invited-pass-1"));
    typeInto(root.get(), QStringLiteral("Confirm new password"), QStringLiteral("invited-pass-1"));
    click(QStringLiteral("Update password"));
    ASSERT_TRUE(shows(QStringLiteral("Password updated")));
    click(QStringLiteral("Continue"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal-login")));
    typeInto(root.get(), QStringLiteral("Registered email address"), draft.email);
    typeInto(root.get(), QStringLiteral("Password"), QStringLiteral("invited-pass-1"));
    click(QStringLiteral("Sign in"));
    ASSERT_TRUE(reaches(QStringLiteral("/portal")));
    ASSERT_TRUE(shows(QStringLiteral("58.0")));
    EXPECT_EQ(optionsOf(root.get(), QStringLiteral("Learner")),
              QStringList{QStringLiteral("Kofi Mensah")});
}

} // namespace
} // namespace velmora::test
