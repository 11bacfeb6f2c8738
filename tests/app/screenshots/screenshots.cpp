// Screenshots of the account pages and the workspace shell at their breakpoints, for a person to
// look at. tools/screenshots runs it under Xvfb against a throwaway local backend; it is built
// with the tests but is not one of them.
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

TEST_F(Screenshots, LearnersAndAdmissions) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {year});
    const QString basic4 = hill.school.addClass(QStringLiteral("Basic 4"), 4);
    for (const QString& name : {QStringLiteral("Yaw Boateng"), QStringLiteral("Kwame Amankwah"),
                                QStringLiteral("Esi Ofori"), QStringLiteral("Ama Mensah")}) {
        const QString learner = hill.school.addStudent(name);
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, learner, basic4, year});
    }
    hill.school.addStudent(QStringLiteral("Abena Asare"));
    const QStringList statuses{QStringLiteral("submitted"), QStringLiteral("waitlisted"),
                               QStringLiteral("rejected"), QStringLiteral("under_review")};
    for (int index = 0; index < statuses.size(); ++index)
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.admission_applications (school_id, "
                           "academic_year_id, full_name, guardian_name, guardian_phone, "
                           "requested_class_id, status) VALUES ($1::uuid, $2::uuid, $3, "
                           "'Efua Quaye', '024 555 010' || $4, $5::uuid, $6) RETURNING id"),
            {hill.school.id, year, QStringLiteral("Applicant %1").arg(index + 1),
             QString::number(index), basic4, statuses[index]});

    AppWindow window(1280, 860);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Esi Ofori")); }));
    shoot(window, QStringLiteral("students-wide"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add learner")));
    shoot(window, QStringLiteral("learner-editor"));
    clickText(&window.window, QStringLiteral("Cancel"));
    window.resize(760, 900);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("students-narrow"));

    window.resize(1280, 860);
    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Applicant 1")); }));
    shoot(window, QStringLiteral("admissions-wide"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("New admission")));
    shoot(window, QStringLiteral("admission-form"));
    clickText(&window.window, QStringLiteral("Cancel"));
    window.resize(700, 900);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("admissions-narrow"));
}

} // namespace
} // namespace velmora::test
