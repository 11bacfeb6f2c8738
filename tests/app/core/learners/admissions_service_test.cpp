// Admission applications against the local backend: create, list, edit, statuses, acceptance with
// the applicant photo carried over to the learner, and another school's administrator refused.
#include "app/core/common/image_upload_rules.h"
#include "app/core/learners/admissions_service.h"
#include "app/core/learners/student_photo_service.h"
#include "platform/ui/image_preparation.h"
#include "tests/server/gateway_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::learners::AdmissionDetails;
using app::learners::AdmissionsService;

// Builds a picked image of exactly `size` bytes, each the letter p, for checks that depend on the
// name and the size. The content is no real picture, and the type stays image/png even when a test
// passes a .jpg name.
ui::PickedImage image(const QString& name, qsizetype size) {
    return {name, QStringLiteral("image/png"), QByteArray(size, 'p')};
}

// Takes the address by value so that it lives in the coroutine's own frame while the download is
// awaited. A failed request gives an empty array, so a caller that compares the size sees the
// failure. The reply is declared after the manager and is therefore destroyed before it.
QCoro::Task<QByteArray> fetch(QString url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so each one starts with its own school, year and
// class and can count rows or expect the first application number without seeing another test's
// data.
class AdmissionsServiceTest : public ::testing::Test {
protected:
    // Reads the row with SQL instead of through the service, so a test sees what was really
    // stored. The table name is pasted in because a bound parameter cannot stand for an
    // identifier; the id is bound. With no matching row the chain ends in an empty object, whose
    // values read as empty strings.
    QJsonObject stored(const QString& table, const QString& id) {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT to_jsonb(t) AS row FROM public.%1 t WHERE id = $1::uuid")
                     .arg(table),
                 {id})
            .first()
            .toObject()
            .value(QStringLiteral("row"))
            .toObject();
    }

    // The base details each test starts from: a year, a name and a requested class, with the other
    // fields left at their defaults. Tests change single fields from here.
    AdmissionDetails applicant(const QString& name) const {
        AdmissionDetails details;
        details.academicYearId = year;
        details.fullName = name;
        details.requestedClassId = basic4;
        return details;
    }

    // The order of these members matters: C++ initialises them as declared, and the year, the
    // class and the service all use the school.
    TestSchool school = TestSchool::create();
    QString year = school.addYear(QStringLiteral("2026/2027"));
    QString basic4 = school.addClass(QStringLiteral("Basic 4"), 4);
    AdmissionsService service{*school.admin.client};
};

TEST_F(AdmissionsServiceTest, CreateListAndEditKeepTheTypedValuesTidy) {
    // The spaces around these values and the capitals in the address are deliberate; the checks on
    // the stored row show which of them survive.
    AdmissionDetails details = applicant(QStringLiteral("  Ama Owusu "));
    details.guardianEmail = QStringLiteral("  Efua.Owusu@Example.COM ");
    details.guardianName = QStringLiteral(" Efua Owusu ");
    details.guardianPhone = QStringLiteral(" 024 555 0101 ");
    details.dateOfBirth = QDate(2016, 2, 29);
    const QString first = runTask(service.createApplication(details));
    QJsonObject row = stored(QStringLiteral("admission_applications"), first);
    EXPECT_EQ(row.value(QStringLiteral("full_name")).toString(), QStringLiteral("Ama Owusu"));
    // The address is trimmed and also lower-cased, while the names are only trimmed and keep their
    // capitals.
    EXPECT_EQ(row.value(QStringLiteral("guardian_email")).toString(),
              QStringLiteral("efua.owusu@example.com"));
    EXPECT_EQ(row.value(QStringLiteral("guardian_name")).toString(), QStringLiteral("Efua Owusu"));
    EXPECT_EQ(row.value(QStringLiteral("date_of_birth")).toString(), QStringLiteral("2016-02-29"));
    // A gender that was never set is stored as null. A missing row would not pass here, because an
    // absent key reads as undefined, which is not null.
    EXPECT_TRUE(row.value(QStringLiteral("gender")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("submitted"));
    // The school is new, so its first application ends in 0001. The four digits in the middle are
    // matched only by shape, which keeps the test from depending on their value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ADM-\\d{4}-0001$"))
                    .match(row.value(QStringLiteral("application_no")).toString())
                    .hasMatch());

    // A second year lets the test check both the year filter and that an edit cannot move an
    // application to another year.
    const QString later = school.addYear(QStringLiteral("2027/2028"));
    AdmissionDetails next = applicant(QStringLiteral("Kofi"));
    next.academicYearId = later;
    next.requestedClassId.clear();
    const QString second = runTask(service.createApplication(next));
    const QJsonArray all = runTask(service.applications());
    ASSERT_EQ(all.size(), 2);
    // The second application is listed first. It is later both in creation and in year, so this
    // check does not show which of the two decides the order.
    EXPECT_EQ(all.first().toObject().value(QStringLiteral("id")).toString(), second);
    const QJsonArray ofYear = runTask(service.applications(year));
    ASSERT_EQ(ofYear.size(), 1);
    // A listed row carries its class and year as nested objects with their names, so a list can
    // show them without another request.
    const QJsonObject listed = ofYear.first().toObject();
    EXPECT_EQ(listed.value(QStringLiteral("classes")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Basic 4"));
    EXPECT_EQ(
        listed.value(QStringLiteral("academic_years")).toObject().value(QStringLiteral("name")),
        QStringLiteral("2026/2027"));

    // An edit writes every field but the year; no class and no gender are stored as none.
    details.academicYearId = later;
    details.fullName = QStringLiteral("Ama B. Owusu");
    details.gender = QStringLiteral("Female");
    details.requestedClassId.clear();
    // The last argument is the photo path; there is no photo in this test. The details now hold
    // the later year, and the check below expects the first one to remain.
    runTask(service.updateApplication(first, details, std::nullopt));
    row = stored(QStringLiteral("admission_applications"), first);
    EXPECT_EQ(row.value(QStringLiteral("academic_year_id")).toString(), year);
    EXPECT_EQ(row.value(QStringLiteral("gender")).toString(), QStringLiteral("Female"));
    EXPECT_TRUE(row.value(QStringLiteral("requested_class_id")).isNull());

    // Without a year there is nothing to file the application under: refused before sending.
    AdmissionDetails yearless = applicant(QStringLiteral("Esi"));
    yearless.academicYearId.clear();
    EXPECT_EQ(failureOf(service.createApplication(yearless)),
              QStringLiteral("Choose the academic year of the application."));
    // Still two: the refused application left no row behind.
    EXPECT_EQ(runTask(service.applications()).size(), 2);
}

// Follows one application through its whole life. The steps build on each other: the upload gives
// the path, the edit records it, acceptance creates the learner, and only then is there a learner
// to copy the photo to.
TEST_F(AdmissionsServiceTest, PhotosStatusesAndAcceptance) {
    const QString id = runTask(service.createApplication(applicant(QStringLiteral("Yaw Mensah"))));
    EXPECT_EQ(failureOf(service.uploadPhoto(id, image(QStringLiteral("a.png"), 0))),
              QStringLiteral("The selected photo is empty."));
    // The limit is inclusive: one byte over is refused here, and a photo of exactly the limit is
    // accepted by the next call.
    EXPECT_EQ(
        failureOf(service.uploadPhoto(id, image(QStringLiteral("a.png"), app::maxImageBytes + 1))),
        QStringLiteral("Applicant photos must be 2 MB or smaller."));
    const QString path =
        runTask(service.uploadPhoto(id, image(QStringLiteral("A.PNG"), app::maxImageBytes)));
    // The path starts with the school and then the application, and the extension is lower-cased:
    // A.PNG ends in .png.
    EXPECT_TRUE(path.startsWith(school.id + '/' + id + '/'));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    // The name is sent again with the path because an edit writes the other fields too.
    runTask(service.updateApplication(id, applicant(QStringLiteral("Yaw Mensah")), path));

    for (const QString& status : {QStringLiteral("under_review"), QStringLiteral("waitlisted")}) {
        runTask(service.changeStatus(id, status));
        EXPECT_EQ(stored(QStringLiteral("admission_applications"), id)
                      .value(QStringLiteral("status"))
                      .toString(),
                  status);
    }

    // A path of another school, or one that climbs out of the folder, is never copied.
    TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    // This learner really exists in the caller's own school, so the refusals below can only come
    // from the path.
    const QString learnerElsewhere = school.addStudent(QStringLiteral("Placeholder"));
    // The second path begins with the right school id, so a check of the prefix alone would let it
    // through; the /../ after it is what must be caught.
    for (const QString& forged : {other.id + '/' + id + QStringLiteral("/1.png"),
                                  school.id + QStringLiteral("/../") + other.id + "/x/1.png"})
        EXPECT_EQ(failureOf(service.attachAdmissionPhotoToStudent(forged, learnerElsewhere)),
                  QStringLiteral("Invalid admission photo path."))
            << forged.toStdString();

    // Acceptance returns the new learner's id and the applicant's photo path but leaves the
    // copying to a separate call, which needs both.
    const QJsonObject reply = runTask(service.acceptApplication(id));
    const QString learner = reply.value(QStringLiteral("student_id")).toString();
    EXPECT_EQ(reply.value(QStringLiteral("photo_path")).toString(), path);
    runTask(service.attachAdmissionPhotoToStudent(path, learner));
    const QJsonObject student = stored(QStringLiteral("students"), learner);
    EXPECT_EQ(student.value(QStringLiteral("full_name")).toString(), QStringLiteral("Yaw Mensah"));
    // The learner's photo has its own path under the learner's id, no longer under the
    // application's.
    const QString copy = student.value(QStringLiteral("photo_url")).toString();
    EXPECT_TRUE(copy.startsWith(school.id + '/' + learner + '/'));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".png")));
    const std::optional<QString> address =
        runTask(app::learners::StudentPhotoService(*school.admin.client).signedUrl(copy));
    // Stops the test here when no address was given, since the next line dereferences it.
    ASSERT_TRUE(address.has_value());
    // Downloading the full size through the signed address shows that the bytes were carried over,
    // not just the path.
    EXPECT_EQ(runTask(fetch(*address)).size(), app::maxImageBytes);
    // The photo is moved rather than duplicated: once attached to the learner, the applicant's
    // object is gone from its bucket.
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT count(*)::int AS n FROM storage.objects WHERE "
                                      "bucket_id = 'admission-photos' AND name = $1"),
                       {path})
                  .first()
                  .toObject()
                  .value(QStringLiteral("n"))
                  .toInt(),
              0);
    // Acceptance also enrols the learner, in the application's year and in the class it asked for.
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT class_id FROM public.student_enrolments WHERE "
                                      "student_id = $1::uuid AND academic_year_id = $2::uuid"),
                       {learner, year})
                  .first()
                  .toObject()
                  .value(QStringLiteral("class_id"))
                  .toString(),
              basic4);

    // Accepted is a final status: neither a change of status nor a second acceptance goes through,
    // each with its own sentence.
    EXPECT_EQ(failureOf(service.changeStatus(id, QStringLiteral("rejected"))),
              QStringLiteral("An accepted application cannot change status."));
    EXPECT_EQ(failureOf(service.acceptApplication(id)),
              QStringLiteral("This application has already been accepted."));
}

// Sends raw requests with the other administrator's token instead of using the service, so the
// refusals come from the backend and not from a check in the client.
TEST_F(AdmissionsServiceTest, AnotherSchoolsAdministratorIsRefusedEverywhere) {
    const QString id = runTask(service.createApplication(applicant(QStringLiteral("Abena"))));
    // A real photo must be in place first; otherwise the failed download further down would prove
    // nothing but a missing object.
    const QString path = runTask(service.uploadPhoto(id, image(QStringLiteral("a.jpg"), 64)));
    runTask(service.updateApplication(id, applicant(QStringLiteral("Abena")), path));

    TestSchool other = TestSchool::create(QStringLiteral("Rival School"));
    GatewayClient rest;
    rest.bearer(other.admin.token.toStdString());
    const std::string application = id.toStdString();
    // Calls a database function by name and returns the reply as it is. The checks read the error
    // code from its body, with an empty string when there is none, so a call that succeeds cannot
    // match.
    const auto rpc = [&](const std::string& name, const nlohmann::json& body) {
        return rest.post("/rest/v1/rpc/" + name, body.dump());
    };
    // Creating in a school not the caller's, even with a year of that school.
    EXPECT_EQ(rpc("create_admission_application", {{"p_academic_year_id", year.toStdString()},
                                                   {"p_full_name", "X"},
                                                   {"p_gender", nullptr},
                                                   {"p_date_of_birth", nullptr},
                                                   {"p_previous_school", ""},
                                                   {"p_requested_class_id", nullptr},
                                                   {"p_guardian_name", ""},
                                                   {"p_guardian_phone", ""},
                                                   {"p_guardian_email", ""},
                                                   {"p_guardian_relationship", ""},
                                                   {"p_address", ""},
                                                   {"p_notes", ""},
                                                   {"p_photo_path", nullptr},
                                                   {"p_school_id", school.id.toStdString()}})
                  .json()
                  .value("code", ""),
              "42501");
    // 42501 is PostgreSQL's code for insufficient privilege, so the call was refused for who made
    // it and not for a bad argument.
    EXPECT_EQ(
        rpc("set_admission_status",
            {{"p_application_id", application}, {"p_status", "rejected"}, {"p_note", nullptr}})
            .json()
            .value("code", ""),
        "42501");
    EXPECT_EQ(rpc("accept_admission_application", {{"p_application_id", application}})
                  .json()
                  .value("code", ""),
              "42501");
    // Reading is refused quietly: the row is simply not visible, so the list is empty and there is
    // no error code to compare.
    EXPECT_EQ(rest.get("/rest/v1/admission_applications?id=eq." + application).json().size(), 0u);
    // The Prefer header asks for the changed rows in the reply. An empty list then shows that the
    // update matched nothing.
    const Reply patched =
        rest.patch("/rest/v1/admission_applications?id=eq." + application,
                   R"({"full_name":"Taken"})", {{"Prefer", "return=representation"}});
    EXPECT_EQ(patched.json().size(), 0u);
    EXPECT_NE(rest.get("/storage/v1/object/admission-photos/" + path.toStdString()).status, 200);
    // A photo path of another school is refused by the row itself, whoever writes it.
    GatewayClient own;
    // The school's own administrator may edit this application, so the refusal below is about the
    // path and not about permission.
    own.bearer(school.admin.token.toStdString());
    // Only the school part of this path is wrong; the application id and the file name have the
    // usual form.
    const Reply forged = own.patch(
        "/rest/v1/admission_applications?id=eq." + application,
        nlohmann::json{{"photo_path", other.id.toStdString() + "/" + application + "/1.png"}}
            .dump());
    EXPECT_EQ(forged.status, 400);

    // After all the refused calls the row still has its first status, name and photo path.
    const QJsonObject row = stored(QStringLiteral("admission_applications"), id);
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("submitted"));
    EXPECT_EQ(row.value(QStringLiteral("full_name")).toString(), QStringLiteral("Abena"));
    EXPECT_EQ(row.value(QStringLiteral("photo_path")).toString(), path);
}

} // namespace
} // namespace velmora::test
