// Screenshots of the account pages and the workspace shell at their breakpoints, for a person to
// look at. tools/screenshots runs it under Xvfb against a throwaway local backend; it is built
// with the tests but is not one of them.
#include "app/features/landing/landing_page.h"
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Saves what the screen shows of the window, as `import -window root` would, cut to the window.
void shoot(QWidget& window, const QString& name) {
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QStringLiteral("."));
    const QRect area = window.frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        << name.toStdString();
}

void shoot(AppWindow& window, const QString& name) {
    shoot(window.window, name);
}

// An account of the test backend without a school yet.
StaffAccount newcomer() {
    StaffAccount account;
    account.email = TestBackend::uniqueEmail(QStringLiteral("newcomer"));
    account.password = QStringLiteral("newcomer-password");
    account.userId = TestBackend::get().createUser(account.email, account.password);
    return account;
}

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        app::initResources();
        app::AppTheme::apply(*qApp);
    }
};

TEST_F(Screenshots, AccountPages) {
    AppWindow wide(1280, 800);
    ASSERT_EQ(wide.open(QStringLiteral("/login")), QStringLiteral("/login"));
    shoot(wide, QStringLiteral("sign-in"));
    wide.resize(1280, 900);
    ASSERT_EQ(wide.open(QStringLiteral("/register")), QStringLiteral("/register"));
    shoot(wide, QStringLiteral("registration-wide"));
    wide.resize(420, 900);
    shoot(wide, QStringLiteral("registration-narrow"));
    wide.resize(1280, 800);
    ASSERT_EQ(wide.open(QStringLiteral("/forgot-password")), QStringLiteral("/forgot-password"));
    shoot(wide, QStringLiteral("password-recovery"));

    AppWindow setup(1000, 900);
    setup.signInAs(newcomer());
    ASSERT_EQ(setup.open(QStringLiteral("/school-setup")), QStringLiteral("/school-setup"));
    shoot(setup, QStringLiteral("set-up"));
}

TEST_F(Screenshots, WorkspaceShell) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1280, 800);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    shoot(window, QStringLiteral("shell-wide"));

    window.resize(760, 800);
    ASSERT_TRUE(waitUntil([&] { return !window.shell()->usesWideLayout(); }));
    for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Open menu"))
            button->click();
    }
    shoot(window, QStringLiteral("shell-drawer"));

    AppWindow teacher(1280, 800);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    shoot(teacher, QStringLiteral("shell-teacher"));
    for (QToolButton* button : teacher.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
            button->click();
    }
    shoot(teacher, QStringLiteral("shell-help-menu"));
    if (auto* menu = teacher.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"))) {
        menu->actions().first()->trigger();
        menu->close();
    }
    shoot(teacher, QStringLiteral("shell-sheet"));
}

TEST_F(Screenshots, HelpAndAboutPages) {
    AppWindow visitor(1200, 860);
    for (const int width : {600, 900, 1200}) {
        visitor.resize(width, 860);
        ASSERT_EQ(visitor.open(QStringLiteral("/manual")), QStringLiteral("/manual"));
        shoot(visitor, QStringLiteral("manual-%1").arg(width));
    }
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1200, 860);
    window.signInAs(hill.school.admin);
    for (const int width : {600, 900, 1200}) {
        window.resize(width, 860);
        ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
        shoot(window, QStringLiteral("help-%1").arg(width));
        ASSERT_EQ(window.open(QStringLiteral("/about")), QStringLiteral("/about"));
        shoot(window, QStringLiteral("about-%1").arg(width));
    }
}

// The router sends every visit to "/" onward, so the landing page is shown on its own.
TEST_F(Screenshots, LandingPage) {
    for (const int width : {600, 900, 1200}) {
        app::LandingPage page;
        page.resize(width, 860);
        page.show();
        shoot(page, QStringLiteral("landing-%1").arg(width));
        QScrollBar* bar = page.scrollArea()->verticalScrollBar();
        int part = 1;
        for (int at = 860; at < bar->maximum() + 860; at += 760) {
            bar->setValue(at);
            shoot(page, QStringLiteral("landing-%1-part%2").arg(width).arg(part++));
        }
    }
}

} // namespace
} // namespace velmora::test
