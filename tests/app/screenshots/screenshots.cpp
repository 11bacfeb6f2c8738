// Screenshots of the account pages and the workspace shell at their breakpoints, for a person to
// look at. tools/screenshots runs it under Xvfb against a throwaway local backend; it is built
// with the tests but is not one of them.
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Saves what the screen shows of the window, as `import -window root` would, cut to the window.
void shoot(AppWindow& window, const QString& name) {
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QStringLiteral("."));
    const QRect area = window.window.frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        << name.toStdString();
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

TEST_F(Screenshots, ResultsPage) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill View Basic School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare"),
                               QStringLiteral("Abena Owusu-Ansah"), QStringLiteral("Yaw Darko"),
                               QStringLiteral("Esi Boateng")});
    const double marks[][2] = {{25, 60}, {20.5, 49.5}, {28, 66}, {12, 30}};
    for (int learner = 0; learner < 4; ++learner)
        hill.mark(hill.mathematicsPeriod, learner, marks[learner][0], marks[learner][1]);
    hill.mark(hill.mathematicsPeriod, 4, 18, std::nullopt);
    hill.addGuardian(0, QStringLiteral("0244123456"));
    hill.calculate(hill.mathematicsPeriod);
    const QString location = QStringLiteral("/results?period=") +
                             QString::fromUtf8(QUrl::toPercentEncoding(hill.mathematicsPeriod));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(location), QStringLiteral("/results"));
    waitUntil(
        [&] { return findWidgetByText(window.page(), QStringLiteral("Ama Mensah")) != nullptr; });
    shoot(window, QStringLiteral("results-wide"));
    window.resize(800, 900);
    shoot(window, QStringLiteral("results-medium"));
    window.resize(420, 900);
    shoot(window, QStringLiteral("results-narrow"));
    window.resize(340, 900);
    shoot(window, QStringLiteral("results-narrowest"));

    hill.mark(hill.mathematicsPeriod, 4, std::nullopt, 55);
    hill.calculate(hill.mathematicsPeriod);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("approved"));
    AppWindow approved(1280, 900);
    approved.signInAs(hill.school.admin);
    ASSERT_EQ(approved.open(location), QStringLiteral("/results"));
    waitUntil(
        [&] { return buttonShowing(approved.page(), QStringLiteral("Results SMS")) != nullptr; });
    shoot(approved, QStringLiteral("results-approved"));
    clickText(approved.page(), QStringLiteral("Results SMS"));
    waitUntil([&] { return buttonShowing(&approved.window, QStringLiteral("Close")) != nullptr; });
    shoot(approved, QStringLiteral("results-sms-dialog"));
}

} // namespace
} // namespace velmora::test
