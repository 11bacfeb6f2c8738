// Screenshots of the account pages and the workspace shell at their breakpoints, for a person to
// look at. tools/screenshots runs it under Xvfb against a throwaway local backend; it is built
// with the tests but is not one of them.
#include "app/core/services/school_service.h"
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "tests/support/page_helpers.h"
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

TEST_F(Screenshots, SchoolStructurePages) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Abena Sarpong"));
    hill.school.addYear(QStringLiteral("2025/2026"));
    runTask(app::SchoolService(*hill.school.admin.client).setupStandardAcademicStructure());
    TestBackend::get().sql(
        "INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, "
        "academic_year_id) SELECT c.school_id, $2::uuid, c.id, s.subject_id, y.id FROM "
        "public.classes c JOIN public.class_subjects s ON s.class_id = c.id JOIN "
        "public.academic_years y ON y.school_id = c.school_id WHERE c.school_id = $1::uuid AND "
        "c.level IN (5, 6) RETURNING id",
        {hill.school.id, hill.teacher.userId});
    const QString invitee = TestBackend::uniqueEmail(QStringLiteral("invitee"));
    const QString name = QStringLiteral("Esi Appiah");
    const QString role = QStringLiteral("teacher");
    runTask(app::SchoolService(*hill.school.admin.client).addTeacher(invitee, name, role));

    AppWindow window(1280, 860);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    shoot(window, QStringLiteral("classes-wide"));
    window.resize(700, 900);
    shoot(window, QStringLiteral("classes-narrow"));
    window.resize(1280, 860);
    clickNear(&window.window, QStringLiteral("Basic 6"), QStringLiteral("Class teacher"));
    shoot(window, QStringLiteral("classes-class-teacher"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    clickNear(&window.window, QStringLiteral("Basic 6"), QStringLiteral("Subjects"));
    shoot(window, QStringLiteral("classes-subjects"));
    press(shownDialog(&window.window), QStringLiteral("Done"));

    ASSERT_EQ(window.open(QStringLiteral("/subjects")), QStringLiteral("/subjects"));
    shoot(window, QStringLiteral("subjects-wide"));
    window.resize(640, 900);
    shoot(window, QStringLiteral("subjects-narrow"));

    window.resize(1280, 860);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    shoot(window, QStringLiteral("teachers-wide"));
    window.resize(700, 900);
    shoot(window, QStringLiteral("teachers-narrow"));
    window.resize(1280, 860);
    clickNear(&window.window, QStringLiteral("Kofi Boateng"), QStringLiteral("Manage"));
    shoot(window, QStringLiteral("teachers-assignments"));
}

} // namespace
} // namespace velmora::test
