// Learner photos and school logos: limits, names, signed and public addresses, and paths that
// point outside the caller's school.
#include "app/core/common/image_upload_rules.h"
#include "app/core/learners/learners_service.h"
#include "app/core/learners/student_photo_service.h"
#include "app/core/school/school_logo_service.h"
#include "platform/ui/image_preparation.h"
#include "tests/server/gateway_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::learners::StudentPhotoService;
using app::school::SchoolLogoService;

// The declared type is image/png whatever the name, so an upload named p.JPEG that is stored as
// image/jpeg shows that the name decides. The bytes are no real picture; only their number matters
// to these tests.
ui::PickedImage image(const QString& name, qsizetype size) {
    return {name, QStringLiteral("image/png"), QByteArray(size, 'x')};
}

// Downloads without a token, as a browser would. The address is taken by value so that the
// coroutine owns it while suspended, and network is declared first so that the reply is destroyed
// before its manager. A failure gives an empty array, which the tests read as "not there".
QCoro::Task<QByteArray> fetch(QString url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// Case and outer spaces don't matter: " b.Png " gives png. An unknown extension, a missing one and
// a bare final dot all fall back to jpg.
TEST(ImageUploadRules, ExtensionAndTypeFollowTheName) {
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("a.JPEG"), QStringLiteral("jpg")},
        {QStringLiteral("a.PNG"), QStringLiteral("png")},
        {QStringLiteral("a.webp"), QStringLiteral("webp")},
        {QStringLiteral("a.gif"), QStringLiteral("jpg")},
        {QStringLiteral("noDot"), QStringLiteral("jpg")},
        {QStringLiteral("ends."), QStringLiteral("jpg")},
        {QStringLiteral(" b.Png "), QStringLiteral("png")}};
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(app::imageExtension(name), extension) << name.toStdString();
    EXPECT_EQ(app::imageContentType(QStringLiteral("jpg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(app::imageContentType(QStringLiteral("webp")), QStringLiteral("image/webp"));
}

// Works on text alone, with no server. A stored logo may be a bare path or a full public address,
// and both come down to the path inside the bucket. Another school's folder, a foreign host and an
// empty value give nothing.
TEST(SchoolLogoPaths, OnlyTheSchoolsOwnFolder) {
    const QString school = QStringLiteral("11111111-1111-4111-8111-111111111111");
    const QString other = QStringLiteral("22222222-2222-4222-8222-222222222222");
    const QString base =
        QStringLiteral("http://127.0.0.1:1/storage/v1/object/public/school-logos/");
    EXPECT_EQ(SchoolLogoService::pathFromStoredValue(school + "/logo-1.png", school),
              school + "/logo-1.png");
    EXPECT_EQ(SchoolLogoService::pathFromStoredValue(base + school + "/logo-1.png", school),
              school + "/logo-1.png");
    for (const QString& value :
         {base + other + "/logo-1.png", QStringLiteral("https://elsewhere.test/logo.png"),
          QString(), other + "/logo-1.png"})
        EXPECT_FALSE(SchoolLogoService::pathFromStoredValue(value, school).has_value())
            << value.toStdString();
}

// Each test gets a new school. The members are initialised from top to bottom and the later ones
// use school, so it has to stay first.
class ImageStoreTest : public ::testing::Test {
protected:
    TestSchool school = TestSchool::create();
    QString learner = school.addStudent(QStringLiteral("Ama"));
    StudentPhotoService photos{*school.admin.client};
    SchoolLogoService logos{*school.admin.client};
};

// Follows one photo from refused sizes through upload and signing to removal. The steps build on
// each other through path, so their order counts.
TEST_F(ImageStoreTest, PhotoLimitsPathsAndSignedAddresses) {
    EXPECT_EQ(failureOf(photos.upload(image(QStringLiteral("p.png"), 0), school.id, learner)),
              QStringLiteral("The selected photo is empty."));
    // One byte over is refused, and the upload below with exactly maxImageBytes is accepted, so
    // the limit itself is allowed.
    EXPECT_EQ(failureOf(photos.upload(image(QStringLiteral("p.png"), app::maxImageBytes + 1),
                                      school.id, learner)),
              QStringLiteral("Student photos must be 2 MB or smaller."));
    const QString path = runTask(
        photos.upload(image(QStringLiteral("p.JPEG"), app::maxImageBytes), school.id, learner));
    // The folders are school, then learner. The bucket's rules judge by these folders, so the
    // layout can't change on one side alone.
    EXPECT_TRUE(path.startsWith(school.id + '/' + learner + '/')) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    // The service returns only the path, so the stored type is read from the table.
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT content_type FROM storage.objects WHERE bucket_id = "
                                      "'student-photos' AND name = $1"),
                       {path})
                  .first()
                  .toObject()
                  .value(QStringLiteral("content_type"))
                  .toString(),
              QStringLiteral("image/jpeg"));

    // Spaces around a stored path are ignored, while a value of spaces alone means no photo and
    // gives no address.
    const auto signedUrl =
        runTask(photos.signedUrl(QStringLiteral("  ") + path + QStringLiteral(" ")));
    ASSERT_TRUE(signedUrl.has_value());
    // Fetched without a token, so the signed address alone must open the file, and the full size
    // shows nothing was cut off.
    EXPECT_EQ(runTask(fetch(*signedUrl)).size(), app::maxImageBytes);
    EXPECT_FALSE(runTask(photos.signedUrl(QStringLiteral(" "))).has_value());
    // A data address already holds the picture, so it comes back as it is and isn't looked up in
    // the bucket.
    EXPECT_EQ(runTask(photos.signedUrl(QStringLiteral("data:image/png;base64,AA"))),
              QStringLiteral("data:image/png;base64,AA"));
    EXPECT_FALSE(
        runTask(photos.signedUrl(school.id + QStringLiteral("/missing/1.jpg"))).has_value());

    // Another school neither signs, reads nor removes it.
    TestSchool other = TestSchool::create();
    StudentPhotoService otherPhotos(*other.admin.client);
    EXPECT_FALSE(runTask(otherPhotos.signedUrl(path)).has_value());
    // Tried with both school ids, the caller's own and the one that matches the path, so neither
    // argument may open the way.
    runTask(otherPhotos.deletePhoto(path, other.id));
    runTask(otherPhotos.deletePhoto(path, school.id)); // refused by the bucket rules, silently
    // The refusals raise no error, so the proof is that the owner can still sign the photo.
    EXPECT_TRUE(runTask(photos.signedUrl(path)).has_value());

    app::learners::LearnersService service(*school.admin.client);
    runTask(service.deleteStudentPhoto(path));
    EXPECT_FALSE(runTask(photos.signedUrl(path)).has_value());
    runTask(service.deleteStudentPhoto(path)); // a second removal is ignored
}

TEST_F(ImageStoreTest, LogoLimitsAndPublicAddress) {
    EXPECT_EQ(failureOf(logos.upload(image(QStringLiteral("l.png"), 0), school.id)),
              QStringLiteral("The selected logo is empty."));
    EXPECT_EQ(
        failureOf(logos.upload(image(QStringLiteral("l.png"), app::maxImageBytes + 1), school.id)),
        QStringLiteral("School logos must be 2 MB or smaller."));
    const QString first = runTask(logos.upload(image(QStringLiteral("l.webp"), 10), school.id));
    // The sizes differ, 10 and 12 bytes, so a fetch also tells which of the two logos came back.
    const QString second = runTask(logos.upload(image(QStringLiteral("l.png"), 12), school.id));
    // A second upload gets an address of its own and doesn't overwrite the first, so removing one
    // below leaves the other in place.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.contains(QStringLiteral("/storage/v1/object/public/school-logos/") +
                               school.id + QStringLiteral("/logo-")));
    EXPECT_EQ(runTask(fetch(first)).size(), 10);
    runTask(logos.deleteStored(first, school.id));
    EXPECT_TRUE(runTask(fetch(first)).isEmpty());

    TestSchool other = TestSchool::create();
    // The other admin passes this school's id, so the path and id agree and the refusal must rest
    // on who is calling. It has to end without an exception; the fetch below shows the logo is
    // still there.
    runTask(SchoolLogoService(*other.admin.client).deleteStored(second, school.id));
    EXPECT_EQ(runTask(fetch(second)).size(), 12);
}

// Posts straight to the storage address with an admin's token, without the services and their own
// checks, so the answers are the server's alone.
TEST_F(ImageStoreTest, RawUploadsOutsideTheRulesAreRefused) {
    TestSchool other = TestSchool::create();
    GatewayClient rest;
    rest.bearer(school.admin.token.toStdString());
    const std::string own = school.id.toStdString();
    const std::string theirs = other.id.toStdString();
    const std::string png = "image/png";
    struct Case {
        std::string path;
        std::string body;
        std::string type;
        int status;
    };
    // 2097153 is 2 × 1024 × 1024 + 1, one byte over 2 MB. The photo stored here as 1.png in the
    // folder named after the school itself is read again by the teacher below, so that row has to
    // stay and succeed.
    const std::vector<Case> cases{
        {"school-logos/" + own + "/logo-1.png", "x", png, 200},
        {"school-logos/" + theirs + "/logo-1.png", "x", png, 403},
        {"school-logos/" + own + "/../" + theirs + "/logo-1.png", "x", png, 400},
        {"school-logos/" + own + "/notes.txt", "x", png, 403},
        {"school-logos/" + own + "/logo-2.png", "", png, 400},
        {"school-logos/" + own + "/logo-3.png", std::string(2097153, 'x'), png, 413},
        {"school-logos/" + own + "/logo-4.png", "x", "image/gif", 415},
        {"student-photos/" + theirs + "/" + theirs + "/1.png", "x", png, 403},
        {"student-photos/" + own + "/" + own + "/1.png", "x", png, 200},
        {"student-photos/" + own + "/x/1.png", "x", png, 403},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rest.post("/storage/v1/object/" + c.path, c.body, {}, c.type).status, c.status)
            << c.path;

    // A teacher of the school may read photos but not write them, unless it keeps the learner's
    // class with learner management in the current year.
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Kojo"));
    GatewayClient asTeacher;
    asTeacher.bearer(teacher.token.toStdString());
    const std::string photo =
        "/storage/v1/object/student-photos/" + own + "/" + learner.toStdString();
    EXPECT_EQ(asTeacher.post(photo + "/2.png", "x", {}, png).status, 403);
    // Reads the photo stored by the table above; the same teacher was just refused a write.
    EXPECT_EQ(
        asTeacher.get("/storage/v1/object/student-photos/" + own + "/" + own + "/1.png").status,
        200);
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString basic6 = school.addClass(QStringLiteral("Basic 6"), 6);
    // Places the learner in Basic 6 for that year. The right to write needs this enrolment to meet
    // the teacher's assignment in the same class and year.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
            "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
        {school.id, learner, basic6, year});
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.class_teacher_assignments (school_id, class_id, "
            "academic_year_id, teacher_user_id, can_register_learners) VALUES ($1::uuid, "
            "$2::uuid, $3::uuid, $4::uuid, true) RETURNING id"),
        {school.id, basic6, year, teacher.userId});
    // Only while that year is the current one.
    EXPECT_EQ(asTeacher.post(photo + "/3.png", "x", {}, png).status, 403);
    // The only change between the two identical posts, so the step from 403 to 200 comes from the
    // current year alone.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {year});
    EXPECT_EQ(asTeacher.post(photo + "/3.png", "x", {}, png).status, 200);
    // The right covers the learner's folder, not the school: the folder named after the school
    // belongs to no learner of the teacher's class and stays closed.
    EXPECT_EQ(
        asTeacher
            .post("/storage/v1/object/student-photos/" + own + "/" + own + "/3.png", "x", {}, png)
            .status,
        403);
}

} // namespace
} // namespace velmora::test
