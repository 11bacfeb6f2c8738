/*
 * Builds a school directly through SQL and then drives mock examinations in it through the
 * backend's own procedures. The setup runs parents before children, since every later row carries
 * the id of an earlier one: the school, then the year, class and subjects, then the rows that join
 * them. The ids kept in the struct are what the sitting methods send afterwards. Creating,
 * reading, marking and publishing a sitting go through one helper that calls a procedure as the
 * administrator, and both kinds of change first read the sitting for its revision.
 */
#include "tests/support/mock_school.h"

#include "platform/backend/backend_client.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>

namespace velmora::test {

namespace {

// Reads the id from the first row the statement gives back, so the statement has to end in
// RETURNING id. Without a row the answer is an empty string, not an exception from here.
QString insertedId(const QString& statement, const QStringList& params) {
    const QJsonArray rows = TestBackend::get().sql(statement, params);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

QJsonObject paper(const QString& subjectId, const QString& title, double maximum, double weight) {
    return {{QStringLiteral("subject_id"), subjectId},
            {QStringLiteral("title"), title},
            {QStringLiteral("max_score"), maximum},
            {QStringLiteral("weight_percent"), weight}};
}

// An answer that is not a JSON object turns into an empty one here, so a caller then reads empty
// values from it; createSitting, for one, would return an empty id.
QJsonObject call(const MockSchool& mocks, const QString& procedure, const QJsonObject& args) {
    return runTask(mocks.school.admin.client->rpc(procedure, args)).toObject();
}

} // namespace

MockSchool MockSchool::create(const QString& name) {
    MockSchool mocks;
    mocks.school = TestSchool::create(name);
    const QString& school = mocks.school.id;
    mocks.teacher =
        mocks.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    mocks.yearId = mocks.school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {mocks.yearId});
    mocks.basic9 = mocks.school.addClass(QStringLiteral("Basic 9"), 9);
    const QString subject = QStringLiteral(
        "INSERT INTO public.subjects (school_id, name, code) VALUES ($1::uuid, $2, $3) "
        "RETURNING id");
    mocks.mathematics =
        insertedId(subject, {school, QStringLiteral("Mathematics"), QStringLiteral("MATH")});
    mocks.english =
        insertedId(subject, {school, QStringLiteral("English Language"), QStringLiteral("ENG")});
    // Both subjects are offered in the class, while the teacher is assigned Mathematics alone
    // further down. English therefore stands as a subject of the class that this teacher does not
    // teach.
    for (const QString& subjectId : {mocks.mathematics, mocks.english}) {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
            {school, mocks.basic9, subjectId});
    }
    // The names hold letters outside ASCII, two of them as the first letter. Their order here must
    // stay the register's order, because saveMarks pairs scores with learners by position.
    for (const QString& learner : {QStringLiteral("Abena Mɛnsah"), QStringLiteral("Ŋkansa Yaw"),
                                   QStringLiteral("Ɔsei Kwame")}) {
        const QString id = mocks.school.addStudent(learner);
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {school, id, mocks.basic9, mocks.yearId});
        mocks.learnerIds.append(id);
    }
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                       "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                       "$3::uuid, $4::uuid, $5::uuid) RETURNING id"),
        {school, mocks.teacher.userId, mocks.basic9, mocks.mathematics, mocks.yearId});
    return mocks;
}

QString MockSchool::createSitting(const QString& title, const QString& examDate) const {
    // The weights of a subject's papers add up to 100: 40 and 60 for Mathematics, 100 for the
    // single English paper. The maxima differ on purpose of the weights, so a paper out of 50 can
    // count for 40.
    const QJsonArray papers{paper(mathematics, QStringLiteral("Paper 1"), 50, 40),
                            paper(mathematics, QStringLiteral("Paper 2"), 100, 60),
                            paper(english, QStringLiteral("Combined"), 100, 100)};
    // The grade minima run downwards from 80 and end at 0, so a mark of 0 still reaches the last
    // of them.
    const QJsonObject args{
        {QStringLiteral("p_class_id"), basic9},
        {QStringLiteral("p_year_id"), yearId},
        {QStringLiteral("p_title"), title},
        {QStringLiteral("p_exam_date"), examDate},
        {QStringLiteral("p_papers"), papers},
        {QStringLiteral("p_grade_minima"), QJsonArray{80, 70, 60, 55, 50, 45, 40, 35, 0}}};
    return call(*this, QStringLiteral("velmora_create_mock"), args)
        .value(QStringLiteral("id"))
        .toString();
}

QJsonObject MockSchool::record(const QString& sittingId) const {
    return call(*this, QStringLiteral("velmora_mock_register"),
                {{QStringLiteral("p_sitting_id"), sittingId}});
}

void MockSchool::saveMarks(const QString& sittingId, const QString& paperTitle,
                           const QStringList& scores) const {
    // One reading of the sitting supplies both the paper's id and the revision sent with the
    // marks, so the two belong to the same state of the record.
    const QJsonObject sitting = record(sittingId);
    QString paperId;
    for (const QJsonValue& paper : sitting.value(QStringLiteral("papers")).toArray()) {
        if (paper[QStringLiteral("title")].toString() == paperTitle)
            paperId = paper[QStringLiteral("id")].toString();
    }
    QJsonArray rows;
    // scores may be shorter than learnerIds, and the learners left over get no row at all; it must
    // not be longer, since at(i) needs a learner for each score. With {"45", ""} the first learner
    // is sent 45, the second null and the third is not mentioned.
    for (qsizetype i = 0; i < scores.size(); ++i) {
        // An empty text becomes JSON null rather than 0, which keeps "no mark" apart from a mark
        // of nought: "0" is sent as the number 0.
        const QJsonValue score = scores.at(i).isEmpty() ? QJsonValue(QJsonValue::Null)
                                                        : QJsonValue(scores.at(i).toDouble());
        rows.append(QJsonObject{{QStringLiteral("student_id"), learnerIds.at(i)},
                                {QStringLiteral("score"), score}});
    }
    call(*this, QStringLiteral("velmora_save_mock"),
         {{QStringLiteral("p_sitting_id"), sittingId},
          {QStringLiteral("p_action"), QStringLiteral("save_marks")},
          {QStringLiteral("p_values"),
           QJsonObject{{QStringLiteral("paper_id"), paperId}, {QStringLiteral("rows"), rows}}},
          {QStringLiteral("p_revision"), sitting.value(QStringLiteral("revision"))}});
}

void MockSchool::publish(const QString& sittingId) const {
    // The revision is read anew for this call, so marks saved since the sitting was created do not
    // leave the caller with an old one to pass on.
    call(*this, QStringLiteral("velmora_save_mock"),
         {{QStringLiteral("p_sitting_id"), sittingId},
          {QStringLiteral("p_action"), QStringLiteral("publish")},
          {QStringLiteral("p_values"), QJsonObject{{QStringLiteral("reason"), QString()}}},
          {QStringLiteral("p_revision"), record(sittingId).value(QStringLiteral("revision"))}});
}

} // namespace velmora::test
