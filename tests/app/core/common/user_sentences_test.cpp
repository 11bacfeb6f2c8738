// Sentences the services write for the user reach the user as they are written: they travel as
// the verbatim error kind, and the error wording shows them unchanged. (Foreign failures with the
// same words keep the wording of friendly_error_test.cpp.)
#include "app/core/common/friendly_error.h"
#include "app/core/learners/student_photo_service.h"
#include "app/core/school/admin_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/school_logo_service.h"
#include "app/core/staff/staff_hr_service.h"
#include "app/core/staff/teachers_service.h"
#include "platform/base/errors.h"
#include "platform/ui/image_preparation.h"
#include "tests/support/school_fixture.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The closures capture the test's locals by reference, so a Refusal must not outlive the test body
// that made it.
struct Refusal {
    const char* sentence;
    std::function<QCoro::Task<void>()> call;
};

// What the user reads of the call's failure, and whether it travelled as the verbatim kind.
std::pair<QString, bool> shownFailure(const std::function<QCoro::Task<void>()>& call) {
    // The cast gives a null pointer for any error that is not a FormatError, which becomes false
    // in the pair. A call that succeeds gives an empty text and false, so both checks of the loop
    // fail for it.
    try {
        runTask(call());
    } catch (const std::exception& error) {
        return {app::FriendlyError::message(error), dynamic_cast<const FormatError*>(&error)};
    }
    return {};
}

TEST(UserSentences, ServiceRefusalsReachTheUserAsWritten) {
    const TestSchool school = TestSchool::create();
    backend::BackendClient& admin = *school.admin.client;
    auto signedOut = signedOutClient();
    const QDate day(2026, 3, 10);
    // Name and type are those of a proper image and only the content is empty, so the refusal
    // can't come from an unsuitable file type. The logo and photo cases share it.
    const ui::PickedImage empty{QStringLiteral("logo.png"), QStringLiteral("image/png"), {}};

    const QList<Refusal> refusals = {
        {"Your account is not linked to a school.",
         [&]() -> QCoro::Task<void> { co_await app::school::AdminService(*signedOut).school(); }},
        {"Your school profile could not be found.",
         [&]() -> QCoro::Task<void> {
             // The same signed-out client as in the case above, yet a different sentence: each
             // service words the missing school in its own way, and both must arrive unchanged.
             co_await app::school::ClassesService(*signedOut).classes();
         }},
        {"School name is required.",
         [&]() -> QCoro::Task<void> {
             app::school::SchoolProfileForm form;
             // Two blanks rather than an empty string: a name of nothing but spaces counts as
             // missing. The class name below is tried in the same way.
             form.name = QStringLiteral("  ");
             co_await app::school::AdminService(admin).updateSchool(form);
         }},
        {"Class name is required.",
         [&]() -> QCoro::Task<void> {
             const QString blank = QStringLiteral(" ");
             co_await app::school::ClassesService(admin).addClass(5, blank);
         }},
        {"Teacher name and email are required.",
         [&]() -> QCoro::Task<void> {
             // Only the email is empty while the name is given, so this shows that one missing
             // value of the two is enough.
             const QString email;
             const QString name = QStringLiteral("Ama");
             const QString role = QStringLiteral("teacher");
             co_await app::staff::TeachersService(admin).addTeacher(email, name, role);
         }},
        {"Leave end date cannot be before the start date.",
         [&]() -> QCoro::Task<void> {
             // The leave would run from 10 March to 9 March 2026, one day backwards, which is the
             // smallest span that has to be refused.
             const app::staff::LeaveRequest backwards{
                 school.admin.userId, QStringLiteral("sick"), day, day.addDays(-1), {}};
             co_await app::staff::StaffHrService(admin).createLeave(backwards);
         }},
        {"You cannot deactivate your own staff account.",
         [&]() -> QCoro::Task<void> {
             app::staff::StaffProfileForm form;
             // The form names the very account that is signed in. That match together with the
             // inactive status is what gets refused.
             form.staffUserId = school.admin.userId;
             form.status = QStringLiteral("inactive");
             co_await app::staff::StaffHrService(admin).saveProfile(form);
         }},
        {"The selected logo is empty.",
         [&]() -> QCoro::Task<void> {
             co_await app::school::SchoolLogoService(admin).upload(empty, school.id);
         }},
        {"The selected photo is empty.",
         [&]() -> QCoro::Task<void> {
             // The school's id serves for both ids, as no learner is created. The expected
             // sentence concerns the content of the photo, so it must come before the ids matter.
             co_await app::learners::StudentPhotoService(admin).upload(empty, school.id, school.id);
         }},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.sentence);
        const auto [shown, verbatim] = shownFailure(refusal.call);
        EXPECT_EQ(shown, QString::fromUtf8(refusal.sentence));
        // Checked apart from the text, since matching words alone would not show that the error
        // was of the kind that is displayed unchanged.
        EXPECT_TRUE(verbatim);
    }
}

} // namespace
} // namespace velmora::test
