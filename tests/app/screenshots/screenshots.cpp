// Screenshots of the account pages, the workspace shell and the staff HR page at their
// breakpoints, for a person to look at. tools/screenshots runs it under Xvfb against a throwaway
// local backend; it is built with the tests but is not one of them.
#include "app/core/services/staff_hr_service.h"
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "tests/app/features/staff_hr/staff_hr_page_driver.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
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

TEST_F(Screenshots, StaffHr) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const StaffAccount esi =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Owusu-Mensah"));
    hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Darko"));
    app::StaffHrService service(*hill.school.admin.client);
    app::StaffProfileForm profile;
    profile.staffUserId = esi.userId;
    profile.status = QStringLiteral("on_leave");
    profile.employmentType = QStringLiteral("part_time");
    profile.staffCode = QStringLiteral("HV-021");
    profile.jobTitle = QStringLiteral("Basic 6 class teacher");
    runTask(service.saveProfile(profile));
    const QDate today = QDate::currentDate();
    runTask(service.saveAttendance(today, esi.userId, QStringLiteral("leave")));
    runTask(service.saveAttendance(today, hill.teacher.userId, QStringLiteral("present")));
    runTask(service.createLeave({esi.userId, QStringLiteral("maternity"), today.addDays(-3),
                                 today.addDays(60), QStringLiteral("Maternity leave")}));
    runTask(service.createLeave(
        {hill.teacher.userId, QStringLiteral("study"), today.addDays(7), today.addDays(9), {}}));

    StaffHrPageDriver page(hill.school.admin, 1280, 900);
    ASSERT_EQ(page.open(), QStringLiteral("/staff"));
    const QList<QPair<int, QString>> widths{{1280, QStringLiteral("wide")},
                                            {760, QStringLiteral("narrow")},
                                            {480, QStringLiteral("phone")}};
    for (const auto& [width, name] : widths) {
        page.window().resize(width, 900);
        for (const char* tab : {"Staff directory", "Attendance", "Leave"}) {
            ASSERT_TRUE(page.clickTab(QString::fromLatin1(tab)));
            shoot(page.window(),
                  QStringLiteral("staff-") + name + QLatin1Char('-') +
                      QString::fromLatin1(tab).section(QLatin1Char(' '), -1).toLower());
        }
    }
    page.window().resize(1280, 900);
    ASSERT_TRUE(page.clickTab(QStringLiteral("Staff directory")));
    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Edit HR profile")));
    shoot(page.window(), QStringLiteral("staff-profile-editor"));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Leave")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Record leave")));
    shoot(page.window(), QStringLiteral("staff-record-leave"));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Review")));
    shoot(page.window(), QStringLiteral("staff-review-leave"));
}

} // namespace
} // namespace velmora::test
