/*
 * Builds a school directly in the test database and then changes or reads its guardians' SMS state
 * by SQL, without going through the application. create() has to come first, since the other
 * methods find their rows by the school id it stores. Learners are addressed by full name within
 * that school, so a name that matches nobody changes nothing, and a name given to two learners
 * touches both.
 */
#include "tests/support/guardian_sms_school.h"

#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

QList<GuardianSmsSchool::Learner> GuardianSmsSchool::siblingsOnOneNumber() {
    return {
        {QStringLiteral("Ama Boateng"), QStringLiteral("Mr Boateng"), QStringLiteral("0244000001")},
        {QStringLiteral("Kofi Boateng"), QStringLiteral("Mr Boateng"),
         QStringLiteral("0244000001")},
        {QStringLiteral("Esi Owusu"), QStringLiteral("Mrs Owusu"), QStringLiteral("0244000002")}};
}

GuardianSmsSchool GuardianSmsSchool::create(const QString& name, const QList<Learner>& learners) {
    // The year and class ids start empty and are filled below, as each row is made.
    GuardianSmsSchool made{TestSchool::create(name), {}, {}};
    made.year = made.school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        QStringLiteral(
            "UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid RETURNING id"),
        {made.year});
    made.basic7 = made.school.addClass(QStringLiteral("Basic 7"), 7);
    for (const Learner& learner : learners)
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.students (school_id, full_name, guardian_name, "
                           "guardian_phone) VALUES ($1::uuid, $2, $3, $4) RETURNING id"),
            {made.school.id, learner.name, learner.guardian, learner.phone});
    // Enrols every student the school has at this point in one statement, so it has to follow the
    // loop that inserts them, and needs both the class and the year ids.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) SELECT $1::uuid, id, $2::uuid, $3::uuid FROM "
                       "public.students WHERE school_id = $1::uuid RETURNING student_id"),
        {made.school.id, made.basic7, made.year});
    return made;
}

// Adds a consent row with opted_in false and a withdrawal time. The phone stored with it is the
// learner's number at this moment, passed through sms_phone, so call changeNumber before or after
// this depending on which number the withdrawal should carry.
void GuardianSmsSchool::withdrawThrough(const QString& learner) const {
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.guardian_sms_consents (student_id, school_id, "
                       "opted_in, withdrawn_at, phone_at_consent) SELECT id, school_id, false, "
                       "now(), velmora_private.sms_phone(guardian_phone) FROM public.students "
                       "WHERE school_id = $1::uuid AND full_name = $2 RETURNING student_id"),
        {school.id, learner});
}

// The counterpart of withdrawThrough: opted_in is true, with the source 'written' and a
// confirmation time, and the current number is copied in the same way.
void GuardianSmsSchool::recordThrough(const QString& learner) const {
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.guardian_sms_consents (student_id, school_id, "
                       "opted_in, source, confirmed_at, phone_at_consent) SELECT id, school_id, "
                       "true, 'written', now(), velmora_private.sms_phone(guardian_phone) FROM "
                       "public.students WHERE school_id = $1::uuid AND full_name = $2 RETURNING "
                       "student_id"),
        {school.id, learner});
}

// Updates the student's row only; the statement leaves phone_at_consent in the consent rows alone,
// so a test can make the current number differ from the one consent was given for.
void GuardianSmsSchool::changeNumber(const QString& learner, const QString& phone) const {
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.students SET guardian_phone = $3 WHERE school_id = $1::uuid "
                       "AND full_name = $2 RETURNING id"),
        {school.id, learner, phone});
}

QStringList GuardianSmsSchool::contactsShown() const {
    // The CASE takes the first branch that holds, so opted_in wins over withdrawn, and a contact
    // with neither reads "not recorded". A row with opted_in true and source 'written' gives "Ama
    // Boateng: recorded (written)".
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT student_name || ': ' || CASE WHEN opted_in THEN 'recorded (' || "
                       "consent_source || ')' WHEN withdrawn THEN 'withdrawn' ELSE 'not recorded' "
                       "END AS line FROM velmora_private.guardian_contacts($1::uuid, null) ORDER "
                       "BY student_name"),
        {school.id});
    QStringList lines;
    for (const QJsonValue& row : rows)
        lines.append(row.toObject().value(QStringLiteral("line")).toString());
    return lines;
}

QString GuardianSmsSchool::addAccount(const QString& learner, const QString& phone,
                                      bool agreesToSms) const {
    // Lower-cased before it is inserted, so the address returned is the same text that was sent to
    // the database.
    const QString email = TestBackend::uniqueEmail(QStringLiteral("guardian")).toLower();
    // An empty phone becomes NULL through nullif. The id of the inserted row is kept, because the
    // link to the learner below needs it.
    const QString account =
        TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.portal_access (school_id, email, phone, "
                                "sms_opt_in, full_name, role, status) VALUES ($1::uuid, $2, "
                                "nullif($3, ''), $4::boolean, 'Guardian', 'guardian', 'active') "
                                "RETURNING id"),
                 {school.id, email, phone,
                  agreesToSms ? QStringLiteral("true") : QStringLiteral("false")})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // The school id in the condition keeps a learner of the same name in another school from being
    // linked.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.portal_access_students (portal_access_id, student_id) "
                       "SELECT $1::uuid, id FROM public.students WHERE school_id = $2::uuid AND "
                       "full_name = $3 RETURNING portal_access_id"),
        {account, school.id, learner});
    return email;
}

} // namespace velmora::test
