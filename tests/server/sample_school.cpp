/*
 * Fills the sample tables with what the gateway tests need, writing through the test backend's SQL
 * and handing back ids as plain strings. Creating a school comes first: it makes the school row,
 * then the user, then the membership that ties the two together, and last an access token for that
 * user. Classes and students are added afterwards under the stored school id, and a class id
 * returned by one call can be passed to the next.
 */
#include "tests/server/sample_school.h"

#include "tests/support/test_backend.h"

#include <QJsonObject>

namespace velmora::test {

namespace {

// An insert that returned no row gives an empty string instead of an error.
std::string firstId(const QJsonArray& rows) {
    return rows.isEmpty() ? std::string()
                          : rows.first().toObject().value("id").toString().toStdString();
}

} // namespace

SampleSchool SampleSchool::create() {
    const TestBackend& backend = TestBackend::get();
    SampleSchool school;
    school.id = firstId(
        backend.sql("INSERT INTO public.sample_schools (name) VALUES ('School') RETURNING id"));
    const QString email = TestBackend::uniqueEmail("member");
    school.email = email.toStdString();
    school.password = "secret-123";
    school.userId =
        backend.createUser(email, QString::fromStdString(school.password)).toStdString();
    backend.sql(
        "INSERT INTO public.sample_members (user_id, school_id) VALUES ($1::uuid, $2::uuid) "
        "RETURNING user_id",
        {QString::fromStdString(school.userId), QString::fromStdString(school.id)});
    school.token =
        backend.accessTokenFor(QString::fromStdString(school.userId), email).toStdString();
    return school;
}

std::string SampleSchool::addClass(const std::string& name, int level) const {
    return firstId(TestBackend::get().sql(
        "INSERT INTO public.sample_classes (school_id, name, level) VALUES ($1::uuid, $2, $3::int) "
        "RETURNING id",
        {QString::fromStdString(id), QString::fromStdString(name), QString::number(level)}));
}

std::string SampleSchool::addStudent(const std::string& fullName, const std::string& classId,
                                     const std::string& extraColumnsJson) const {
    // The right side of || wins, so the extra columns override the defaults: {"active": false}
    // stores an inactive student. An empty class id becomes NULL, which means a student without a
    // class.
    return firstId(TestBackend::get().sql(
        "INSERT INTO public.sample_students SELECT * FROM "
        "jsonb_populate_record(NULL::public.sample_students, "
        "jsonb_build_object('id', gen_random_uuid(), 'school_id', $1::uuid, 'class_id', nullif($2, "
        "'')::uuid, "
        "'full_name', $3::text, 'active', true, 'tags', '[]'::jsonb, 'note', 'none', 'created_at', "
        "now()) || "
        "$4::jsonb) RETURNING id",
        {QString::fromStdString(id), QString::fromStdString(classId),
         QString::fromStdString(fullName), QString::fromStdString(extraColumnsJson)}));
}

} // namespace velmora::test
