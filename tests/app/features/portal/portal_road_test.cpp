// A parent's road through the portal against the local backend: the school grants access to two
// children, the parent asks for the set-up e-mail, chooses a password through its link, signs in,
// switches between the children (a failed switch keeps the child that was shown) and saves the
// published report card.
#include "app/core/portal/portal_service.h"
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
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Saves shared documents into one folder, as a user who picks a place in the save dialog.
class KeepSaved : public documents::DocumentPresenter {
public:
    explicit KeepSaved(QString path)
        : m_path(std::move(path)) {}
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
};

TEST_F(PortalRoad, AParentSetsAPasswordSignsInSwitchesChildrenAndSavesTheReportCard) {
    QTemporaryDir folder;
    KeepSaved presenter(folder.filePath(QStringLiteral("saved.pdf")));
    platform::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(platform::plugin_names::printing), &presenter);
    const auto unregister = qScopeGuard([] {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::printing));
    });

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
