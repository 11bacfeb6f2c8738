// The admissions page as an administrator uses it, offscreen against the local backend: an
// application with a photo (saved again after a failed upload without a second application),
// status changes, acceptance with the photo carried over, and the lock on accepted applications.
#include "app/core/learners/student_photo_service.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/picked_photo.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// GoogleTest makes a new fixture object for each test, so each one works with a school, a year and
// a window of its own. The members are built in the order they are declared and destroyed in
// reverse, which keeps the school alive longer than the window signed in to it.
class AdmissionsPageTest : public ::testing::Test {
protected:
    // The year and the class must exist before the page is opened, because the form offers them. A
    // failed assertion in here also keeps the test body from running.
    void SetUp() override {
        year = hill.school.addYear(QStringLiteral("2026/2027"));
        // A newly added year is not current, so it is marked here before anyone signs in.
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = "
                           "$1::uuid RETURNING id"),
            {year});
        basic2 = hill.school.addClass(QStringLiteral("Basic 2"), 2);
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
        ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), "New admission"); }));
    }

    // Reads the database and not the page. The query sets no order, so first() is meaningful only
    // while the school has a single application.
    QJsonArray applications() {
        return TestBackend::get().sql(
            QStringLiteral("SELECT id, status, photo_path, accepted_student_id FROM "
                           "public.admission_applications WHERE school_id = $1::uuid"),
            {hill.school.id});
    }

    // Keeps this school's photo uploads failing while it lives, as a storage fault would.
    struct UploadFault {
        // A restrictive policy is joined to the permissive ones with AND, so its failing check
        // alone refuses the insert. It compares the first part of the object's path with the
        // school's id, which leaves uploads of other schools working. The hyphens are taken out of
        // the policy's name because an unquoted SQL identifier cannot hold them, while the
        // compared id keeps them as the paths do.
        explicit UploadFault(const QString& school)
            : name(QStringLiteral("test_block_") + QString(school).remove('-')) {
            TestBackend::get().execute(
                QStringLiteral("CREATE POLICY %1 ON storage.objects AS RESTRICTIVE FOR INSERT TO "
                               "authenticated WITH CHECK (split_part(name, '/', 1) <> '%2')")
                    .arg(name, school));
        }
        // The policy lives in the database and would outlast the test. Dropping it in the
        // destructor also covers an assertion that leaves the block early.
        ~UploadFault() {
            TestBackend::get().execute(
                QStringLiteral("DROP POLICY %1 ON storage.objects").arg(name));
        }
        QString name;
    };

    // Gives an empty text while no message is shown, so callers can compare without checking for
    // null.
    QString snack() {
        app::SnackBar* shown = app::SnackBar::current(&window.window);
        return shown ? shown->message() : QString();
    }

    // The form and the confirmation are looked up from the window, while the lookups for the list
    // start at its page.
    QWidget* root() { return &window.window; }

    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    QString year;
    QString basic2;
    AppWindow window{1200, 860};
    ScriptedPhotoSource photos;
};

TEST_F(AdmissionsPageTest, ApplicationFromFormToLearner) {
    EXPECT_TRUE(
        showsText(window.page(), QStringLiteral("No admission applications match your filters.")));

    // A new application with a photo whose upload fails first: the application made by that
    // save is the one the next save completes.
    photos.picker.answers.append(pngPhoto());
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("New admission")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Save application")); }));
    // The first press comes with the form still empty. It must store nothing, which the count of
    // one application further down confirms.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Save application")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Full name is required")));
    typeInto(root(), QStringLiteral("Full name *"), QStringLiteral("Adjoa Quaye"));
    typeInto(root(), QStringLiteral("Phone"), QStringLiteral("024 777 8888"));
    ASSERT_TRUE(choose(root(), QStringLiteral("Requested class"), QStringLiteral("Basic 2")));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Choose photo")));
    {
        // The block sets how long uploads fail: at its closing brace the policy is dropped and the
        // next save can succeed.
        UploadFault fault(hill.school.id);
        ASSERT_TRUE(clickText(root(), QStringLiteral("Save application")));
        // Waits for both signs that the save is over, the button enabled again and a message
        // shown. Leaving the block sooner could drop the policy while the upload is still under
        // way, and the upload might then succeed.
        ASSERT_TRUE(waitUntil([&] {
            QPushButton* save = buttonShowing(root(), QStringLiteral("Save application"));
            return save && save->isEnabled() && !snack().isEmpty();
        }));
    }
    // The application is stored although its photo is not, which is the state the second save has
    // to complete.
    ASSERT_EQ(applications().size(), 1);
    EXPECT_TRUE(applications().first().toObject().value(QStringLiteral("photo_path")).isNull());
    ASSERT_TRUE(clickText(root(), QStringLiteral("Save application")));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Adjoa Quaye")); }));
    // Still one row: the second save has to go on with the application made before and not add
    // another.
    ASSERT_EQ(applications().size(), 1);
    const QJsonObject made = applications().first().toObject();
    const QString applicationId = made.value(QStringLiteral("id")).toString();
    // The path starts with the school's id, the part the upload policy above checks, followed by
    // the application's id.
    EXPECT_TRUE(made.value(QStringLiteral("photo_path"))
                    .toString()
                    .startsWith(hill.school.id + '/' + applicationId + '/'));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Basic 2 • 2026/2027")));

    // Statuses from the row's menu, and the search by a part of the guardian's phone.
    ASSERT_TRUE(chooseFromMenu(
        toolButtonOnLine(window.page(), QStringLiteral("Adjoa Quaye"), QStringLiteral("Status")),
        QStringLiteral("Under review")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(window.page(), QStringLiteral("under review")); }));
    // The blanks at both ends must be ignored: "777 8" occurs in "024 777 8888", but with its last
    // blank the text would not, since another 8 follows there.
    typeInto(window.page(), QStringLiteral("Search application, learner or guardian"),
             QStringLiteral(" 777 8 "));
    EXPECT_TRUE(waitUntil([&] {
        return showsText(window.page(), QStringLiteral("Adjoa Quaye")) &&
               !showsText(window.page(), QStringLiteral("No admission applications match"));
    }));
    typeInto(window.page(), QStringLiteral("Search application, learner or guardian"),
             QStringLiteral("020"));
    // Both conditions belong in one wait, because the row and the notice need not change at the
    // same moment.
    EXPECT_TRUE(waitUntil([&] {
        return showsText(window.page(), QStringLiteral("No admission applications match")) &&
               !showsText(window.page(), QStringLiteral("Adjoa Quaye"));
    }));
    // Clears the search, as the steps below need the row to be back in the list.
    typeInto(window.page(), QStringLiteral("Search application, learner or guardian"), QString());
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Adjoa Quaye")); }));

    // Accept: the learner is made, enrolled in the requested class, with the photo.
    toolButtonOnLine(window.page(), QStringLiteral("Adjoa Quaye"), QStringLiteral("Accept"))
        ->click();
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Accept admission?")); }));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Accept Adjoa Quaye and create a learner record "
                                                 "for the selected academic year?")));
    // The row's own "Accept" is a QToolButton, whereas this lookup gives a QPushButton, the kind
    // the confirmation uses.
    buttonShowing(root(), QStringLiteral("Accept"))->click();
    // The learner's id is not known yet, so the wait goes by the start of the message. The whole
    // text is compared once the id has been read from the application.
    ASSERT_TRUE(
        waitUntil([&] { return snack().startsWith("Admission accepted. Learner created: "); }));
    const QString learner =
        applications().first().toObject().value(QStringLiteral("accepted_student_id")).toString();
    EXPECT_EQ(snack(), QStringLiteral("Admission accepted. Learner created: ") + learner);
    // The inner join gives no row for a learner without an enrolment. The object would then be
    // empty and the check of the class below would fail.
    const QJsonObject student =
        TestBackend::get()
            .sql(QStringLiteral("SELECT s.photo_url, e.class_id FROM public.students s JOIN "
                                "public.student_enrolments e ON e.student_id = s.id WHERE s.id = "
                                "$1::uuid"),
                 {learner})
            .first()
            .toObject();
    EXPECT_EQ(student.value(QStringLiteral("class_id")).toString(), basic2);
    const QString copy = student.value(QStringLiteral("photo_url")).toString();
    // The second part is now the learner's id and not the application's, so the learner has a
    // photo path of its own.
    EXPECT_TRUE(copy.startsWith(hill.school.id + '/' + learner + '/'));
    // A path in the table does not show that storage can serve the photo, so a signed address is
    // requested as the administrator.
    EXPECT_TRUE(
        runTask(app::learners::StudentPhotoService(*hill.school.admin.client).signedUrl(copy))
            .has_value());

    // An accepted application offers no "Accept", and its status stays.
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("accepted")); }));
    EXPECT_EQ(
        toolButtonOnLine(window.page(), QStringLiteral("Adjoa Quaye"), QStringLiteral("Accept")),
        nullptr);
    // The status menu is still there on an accepted application, so the refusal comes after the
    // choice and is seen in the message.
    ASSERT_TRUE(chooseFromMenu(
        toolButtonOnLine(window.page(), QStringLiteral("Adjoa Quaye"), QStringLiteral("Status")),
        QStringLiteral("Rejected")));
    // The message about the acceptance may still be showing, so the wait is for the exact new text
    // and not for just any message.
    EXPECT_TRUE(waitUntil(
        [&] { return snack() == QStringLiteral("An accepted application cannot change status."); },
        std::chrono::seconds(15)));
    EXPECT_EQ(applications().first().toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("accepted"));
}

// Every width keeps the application rows inside the page: on a phone the status and the
// actions stand under the applicant's texts, wider windows keep them beside.
TEST_F(AdmissionsPageTest, ApplicationRowsStayInsideThePageAtEveryWidth) {
    // A long name takes up much of the row, which makes a row that does not fit show itself.
    const QString name = QStringLiteral("Nana Akosua Serwaa Boatemaa-Agyemang");
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.admission_applications (school_id, academic_year_id, "
                       "full_name, guardian_name, guardian_phone, requested_class_id, status) "
                       "VALUES ($1::uuid, $2::uuid, $3, 'Efua Quaye', '024 555 0101', $4::uuid, "
                       "'under_review') RETURNING id"),
        {hill.school.id, year, name, basic2});
    // The page was opened in SetUp, before this application existed. Going to another route and
    // back makes it read the list again.
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    ASSERT_TRUE(drawsSoon(window.page(), name));

    const struct {
        int width;
        bool actionsUnder;
    } widths[] = {{1280, false}, {800, false}, {420, true}};
    for (const auto& [width, actionsUnder] : widths) {
        window.resize(width, 860);
        // From wider to narrower, as a user drags the window: a wide window is kept at least as
        // wide as the side bar and the page need.
        ASSERT_EQ(window.window.width(), width);
        QWidget* page = window.page();
        ASSERT_TRUE(drawsSoon(page, name)) << width;
        // Comparing with an empty list, not just testing for emptiness, makes a failure print the
        // entries that were cut.
        EXPECT_EQ(cutAtRightEdge(page), QStringList()) << width;
        QWidget* applicant = findWidgetByText(page, name);
        QToolButton* edit = toolButtonOnLine(page, name, QStringLiteral("Edit"));
        ASSERT_TRUE(applicant && edit) << width;
        // The lower edge of the name in page coordinates decides where the button stands. With a
        // name from y = 300 and 20 high, the edge is 320: a button at 330 is under the name, one
        // at 305 is beside it.
        const int nameBottom = applicant->mapTo(page, QPoint(0, applicant->height())).y();
        EXPECT_EQ(edit->mapTo(page, QPoint()).y() >= nameBottom, actionsUnder) << width;
    }
}

// A search redraws only the rows it changes: an application it keeps keeps its row as it stands.
TEST_F(AdmissionsPageTest, ASearchKeepsTheRowsOfTheApplicationsItKeeps) {
    for (const char* name : {"Ama Boateng", "Kofi Asare", "Kwame Mensah"})
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.admission_applications (school_id, "
                           "academic_year_id, full_name, guardian_name, status) VALUES ($1::uuid, "
                           "$2::uuid, $3, 'Efua Quaye', 'submitted') RETURNING id"),
            {hill.school.id, year, QString::fromUtf8(name)});
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Kofi Asare")));
    // A QPointer turns null when its widget is deleted, so a row that was replaced is noticed even
    // if the new one looks the same.
    const QPointer<QWidget> kofi = findWidgetByText(page, QStringLiteral("Kofi Asare"));

    // The search ignores case: "k" keeps Kofi and Kwame. Neither "Ama Boateng" nor the guardian
    // shared by the three applications contains the letter, so Ama's row has to go.
    typeInto(page, QStringLiteral("Search application, learner or guardian"), QStringLiteral("k"));
    // Waiting for Ama's row to go shows that the search has taken effect. Checked earlier, Kofi's
    // row would be untouched simply because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return !showsText(page, QStringLiteral("Ama Boateng")); }));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Kwame Mensah")));
    ASSERT_FALSE(kofi.isNull()) << "the row was built again";
    EXPECT_TRUE(kofi->isVisible());
    // Compares the widgets themselves, not their texts: the lookup has to find the very label seen
    // before the search.
    EXPECT_EQ(findWidgetByText(page, QStringLiteral("Kofi Asare")), kofi.data());
}

TEST_F(AdmissionsPageTest, ATeacherIsSentAway) {
    // A second window is needed because the fixture's own is signed in as the administrator. The
    // teacher belongs to the same school, so the role makes the difference.
    AppWindow teacherWindow;
    teacherWindow.signInAs(hill.teacher);
    EXPECT_EQ(teacherWindow.open(QStringLiteral("/admissions")),
              QStringLiteral("/teacher-workspace"));
}

} // namespace
} // namespace velmora::test
