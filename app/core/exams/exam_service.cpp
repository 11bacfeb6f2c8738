/*
 * Reads and changes examination papers, their sections and questions, and narrows what a teacher
 * sees to their own teaching. The narrowing rests on a text key of class, subject and academic
 * year: keys built from the caller's assignments are compared with keys built from period or paper
 * rows. New papers pass the same test before they are inserted. Rows are inserted, updated and
 * deleted directly, while publishing, reopening and archiving run as backend procedures.
 */
#include "app/core/exams/exam_service.h"

#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/status_move.h"
#include "app/core/staff/assignment_order.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QSet>
#include <algorithm>

namespace velmora::app::exams {

namespace {

// The three scope ids must stay in this list: scopeKeyOfAssignment builds its key from them, and a
// column left out would turn into an empty part.
const QString kAssignmentColumns =
    QStringLiteral("id,class_id,subject_id,academic_year_id,classes(name,level),"
                   "subjects(name,code),academic_years(name)");
// The academic year is reached through the embedded term. Without academic_year_id inside terms,
// the key of a period would lack its year and match no assignment that has one.
const QString kPeriodColumns = QStringLiteral(
    "id,class_id,subject_id,scheme_id,status,term_id,terms(name,academic_year_id,"
    "academic_years(name)),classes(name,level),subjects(name,code),assessment_schemes(name,phase)");
// The embedded period carries class_id, subject_id and the term's year because scopeKeyOfPaper
// reads them from there, not from the paper itself.
const QString kPaperColumns = QStringLiteral(
    "id,school_id,assessment_period_id,title,paper_code,instructions,duration_minutes,"
    "total_marks,status,created_by,reviewed_by,published_at,created_at,updated_at,"
    "assessment_periods(class_id,subject_id,term_id,status,classes(name,level),"
    "subjects(name,code),terms(name,academic_year_id,academic_years(name)))");
const QString kSectionColumns = QStringLiteral("id,paper_id,title,instructions,sequence_no");
const QString kQuestionColumns = QStringLiteral(
    "id,paper_id,section_id,sequence_no,question_text,question_type,marks,options,"
    "correct_answer,explanation,curriculum_framework_id,strand,sub_strand,"
    "content_standard_code,indicator_code,cognitive_level,core_competences,source_question_id");
const QString kBankColumns =
    QStringLiteral("id,question_text,question_type,marks,options,correct_answer,explanation,"
                   "curriculum_framework_id,strand,sub_strand,content_standard_code,indicator_code,"
                   "cognitive_level,core_competences,difficulty");
constexpr int kBankLimit = 200;

// The separator keeps neighbouring parts apart: ids 1 and 23 give "1::23::", ids 12 and 3 give
// "12::3::", where plain joining would make them equal. The order of the parts must be the same
// for all three kinds of row.
QString scopeKey(const QJsonValue& classId, const QJsonValue& subjectId, const QJsonValue& yearId) {
    return textOf(classId) + QStringLiteral("::") + textOf(subjectId) + QStringLiteral("::") +
           textOf(yearId);
}

// A set, because each fetched row is looked up in it once; assignments with the same scope fall
// together.
QSet<QString> scopeKeysOf(const QJsonArray& assignments) {
    QSet<QString> keys;
    for (const QJsonValue& assignment : assignments)
        keys.insert(ExamService::scopeKeyOfAssignment(assignment.toObject()));
    return keys;
}

// The field's non-empty values, each once and in the order first met. It serves to build the value
// lists of the period query.
QStringList distinctTexts(const QJsonArray& rows, const QString& field) {
    QStringList texts;
    for (const QJsonValue& row : rows) {
        const QString text = textOf(row.toObject().value(field));
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    return texts;
}

// Keeps the rows whose key is among the given ones, in their incoming order, so the sorting done
// by the query survives. The key function is passed in because periods and papers hold their scope
// at different depths.
QJsonArray rowsInScope(const QJsonArray& rows, const QSet<QString>& keys,
                       QString (*keyOf)(const QJsonObject&)) {
    QJsonArray kept;
    for (const QJsonValue& row : rows) {
        if (keys.contains(keyOf(row.toObject())))
            kept.append(row);
    }
    return kept;
}

// Only an absent value becomes null; a value that is present but empty stays empty text.
QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Trimming does not turn blank into null: a present text of spaces is stored as empty text.
QJsonValue optionalTrimmed(const std::optional<QString>& text) {
    return text ? QJsonValue(text->trimmed()) : QJsonValue(QJsonValue::Null);
}

// Maps a question to its column names. Typed texts are trimmed, while ids, the question type, the
// cognitive level and the single options go out exactly as given.
QJsonObject questionRow(const ExamQuestion& question) {
    // Null stands for a question without options; a present but empty list is sent as an empty
    // array instead.
    QJsonValue options = QJsonValue::Null;
    if (question.options)
        options = QJsonArray::fromStringList(*question.options);
    return {
        {QStringLiteral("paper_id"), question.paperId},
        {QStringLiteral("section_id"), optionalText(question.sectionId)},
        {QStringLiteral("sequence_no"), question.sequenceNo},
        {QStringLiteral("question_text"), question.questionText.trimmed()},
        {QStringLiteral("question_type"), question.questionType},
        {QStringLiteral("marks"), question.marks},
        {QStringLiteral("options"), options},
        {QStringLiteral("correct_answer"), question.correctAnswer.trimmed()},
        {QStringLiteral("explanation"), question.explanation.trimmed()},
        {QStringLiteral("curriculum_framework_id"), optionalText(question.curriculumFrameworkId)},
        {QStringLiteral("strand"), optionalTrimmed(question.strand)},
        {QStringLiteral("sub_strand"), optionalTrimmed(question.subStrand)},
        {QStringLiteral("content_standard_code"), optionalTrimmed(question.contentStandardCode)},
        {QStringLiteral("indicator_code"), optionalTrimmed(question.indicatorCode)},
        {QStringLiteral("cognitive_level"), optionalText(question.cognitiveLevel)},
        {QStringLiteral("core_competences"), QJsonArray::fromStringList(question.coreCompetences)},
        {QStringLiteral("source_question_id"), optionalText(question.sourceQuestionId)},
    };
}

} // namespace

ExamService::ExamService(backend::BackendClient& client)
    : m_client(client) {}

// The schools table is filtered by its own id, so this query starts from the client and not from
// the caller's school. A school row that is not found gives the same empty name as a caller
// without a school.
QCoro::Task<QString> ExamService::schoolName() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QString();
    const std::optional<QJsonObject> school = co_await m_client.from(QStringLiteral("schools"))
                                                  .select(QStringLiteral("name"))
                                                  .eq(QStringLiteral("id"), me.schoolId())
                                                  .maybeSingle();
    co_return school ? textOf(school->value(QStringLiteral("name"))).trimmed() : QString();
}

// Needs only the signed-in user's id, so unlike the other reads for the caller it does not load
// the profile.
QCoro::Task<QJsonArray> ExamService::assignments() {
    const QString userId = currentUserId(m_client);
    if (userId.isEmpty())
        co_return QJsonArray();
    backend::QueryBuilder read = m_client.from(QStringLiteral("teacher_assignments"));
    // The result of the chain is not used: the calls change the builder in place, and the next
    // line adds the ordering to that same builder.
    read.select(kAssignmentColumns).eq(QStringLiteral("teacher_user_id"), userId);
    co_return co_await staff::inAssignmentOrder(read).execute();
}

// The work sits in periodsFor so that createPaper can run it with the caller it has already read.
QCoro::Task<QJsonArray> ExamService::periods(bool allOfSchool) {
    const Caller me = co_await Caller::read(m_client);
    co_return co_await periodsFor(me, allOfSchool);
}

// The periods of the caller's teaching scopes are asked for by their classes and subjects, so a
// teacher's read stays small in a school of any size; the exact scope is kept here.
QCoro::Task<QJsonArray> ExamService::periodsFor(Caller me, bool allOfSchool) {
    if (!me.hasSchool())
        co_return QJsonArray();
    backend::QueryBuilder query =
        me.school().select(QStringLiteral("assessment_periods"), kPeriodColumns);
    query.order(QStringLiteral("term_id"), false);
    // Both conditions are needed: an administrator who does not ask for the whole school is
    // narrowed to their own assignments like everybody else.
    if (me.isAdmin() && allOfSchool)
        co_return co_await query.execute();
    // Without assignments there is no scope to ask for, so the query is never sent with empty
    // value lists.
    const QJsonArray mine = co_await assignments();
    if (mine.isEmpty())
        co_return QJsonArray();
    // The two filters are independent and let through every combination. With assignments for
    // class A in maths and class B in English, periods for A in English and B in maths come back
    // as well.
    query.in(QStringLiteral("class_id"), distinctTexts(mine, QStringLiteral("class_id")))
        .in(QStringLiteral("subject_id"), distinctTexts(mine, QStringLiteral("subject_id")));
    const QJsonArray rows = co_await query.execute();
    // The full key drops those extra combinations, and also periods of the right class and subject
    // in another academic year.
    co_return rowsInScope(rows, scopeKeysOf(mine), &ExamService::scopeKeyOfPeriod);
}

// The backend gives staff the papers of their teaching scopes, and also the scheduled papers of
// the school, which the examination timetable shows. This library keeps to the caller's scopes.
QCoro::Task<QJsonArray> ExamService::papers() {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // The task is held and not awaited yet. QCoro tasks start running when they are created, so
    // this read is already under way while the assignments are requested below.
    QCoro::Task<QJsonArray> read = me.school()
                                       .select(QStringLiteral("exam_papers"), kPaperColumns)
                                       .order(QStringLiteral("created_at"), false)
                                       .execute();
    // An administrator gets every paper the backend returns, with no flag as in periods, and the
    // assignments are not read at all. The move is needed because a task cannot be copied.
    if (me.isAdmin())
        co_return co_await std::move(read);
    QCoro::Task<QJsonArray> readMine = assignments();
    // Both reads overlap, so the wait is about that of the slower one. Filtering can start only
    // when both results are there.
    const QJsonArray rows = co_await std::move(read);
    const QJsonArray mine = co_await std::move(readMine);
    co_return rowsInScope(rows, scopeKeysOf(mine), &ExamService::scopeKeyOfPaper);
}

// Only the paper's id narrows this read, and the caller is not looked up; which rows come back is
// for the backend to decide.
QCoro::Task<QJsonArray> ExamService::sections(QString paperId) {
    co_return co_await m_client.from(QStringLiteral("exam_sections"))
        .select(kSectionColumns)
        .eq(QStringLiteral("paper_id"), paperId)
        .order(QStringLiteral("sequence_no"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamService::questions(QString paperId) {
    co_return co_await m_client.from(QStringLiteral("exam_questions"))
        .select(kQuestionColumns)
        .eq(QStringLiteral("paper_id"), paperId)
        .order(QStringLiteral("sequence_no"), false)
        .execute();
}

QCoro::Task<QJsonArray> ExamService::approvedQuestionBank(QString classId, QString subjectId) {
    const Caller me = co_await Caller::read(m_client);
    if (!me.hasSchool())
        co_return QJsonArray();
    // The order matters for the limit: rows are sorted newest first and then cut, so with 250
    // matching questions the 50 oldest are left out.
    co_return co_await me.school()
        .select(QStringLiteral("question_bank"), kBankColumns)
        .eq(QStringLiteral("class_id"), classId)
        .eq(QStringLiteral("subject_id"), subjectId)
        .eq(QStringLiteral("approved"), true)
        .order(QStringLiteral("created_at"), false)
        .limit(kBankLimit)
        .execute();
}

QCoro::Task<QJsonObject> ExamService::createPaper(QString periodId, QString title,
                                                  QString paperCode, QString instructions,
                                                  int durationMinutes, double totalMarks) {
    const Caller me = co_await Caller::read(m_client);
    // The user id is needed besides the school because it is stored as the paper's owner.
    if (!me.hasSchool() || !me.isSignedIn())
        throw FormatError(profileNotLoaded);
    // Passing the administrator flag on gives administrators the whole school as their reach,
    // while others are held to their assignments. This costs a fresh read of the periods for each
    // new paper.
    const QJsonArray reach = co_await periodsFor(me, me.isAdmin());
    const bool inReach = std::any_of(reach.begin(), reach.end(), [&](const QJsonValue& period) {
        return textOf(period.toObject().value(QStringLiteral("id"))) == periodId;
    });
    // Thrown before anything is written, so a refused period leaves no row behind. An id that does
    // not exist ends here too, as it is not among the periods read.
    if (!inReach)
        throw FormatError(periodOutOfReach);
    // Owner and status are what the backend requires of a new paper; it refuses any other.
    const QJsonObject row = me.school().stamped({
        {QStringLiteral("assessment_period_id"), periodId},
        {QStringLiteral("title"), title.trimmed()},
        {QStringLiteral("paper_code"), paperCode.trimmed()},
        {QStringLiteral("instructions"), instructions.trimmed()},
        {QStringLiteral("duration_minutes"), durationMinutes},
        {QStringLiteral("total_marks"), totalMarks},
        {QStringLiteral("status"), QStringLiteral("draft")},
        {QStringLiteral("created_by"), me.userId()},
    });
    // Asking for all columns returns the row as stored, including the id and other values that
    // were not sent.
    co_return co_await m_client.from(QStringLiteral("exam_papers"))
        .insert(row)
        .select(QStringLiteral("*"))
        .single();
}

// The sequence number is stored as given; nothing here looks at the existing sections, so the
// caller has to choose the next one.
QCoro::Task<QJsonObject> ExamService::addSection(QString paperId, QString title,
                                                 QString instructions, int sequenceNo) {
    const QJsonObject row{
        {QStringLiteral("paper_id"), paperId},
        {QStringLiteral("title"), title.trimmed()},
        {QStringLiteral("instructions"), instructions.trimmed()},
        {QStringLiteral("sequence_no"), sequenceNo},
    };
    co_return co_await m_client.from(QStringLiteral("exam_sections"))
        .insert(row)
        .select(QStringLiteral("*"))
        .single();
}

// The stored row is not asked for, so a caller who needs the new question's id has to read the
// questions again.
QCoro::Task<void> ExamService::addQuestion(ExamQuestion question) {
    const QJsonObject row = questionRow(question);
    co_await m_client.from(QStringLiteral("exam_questions")).insert(row).execute();
}

// A change that the row rules do not allow touches no row and raises nothing; asking for the
// changed rows back tells the user instead of reporting a success.
QCoro::Task<void> ExamService::submitForReview(QString paperId) {
    // Only the status is sent, and the filter below names only the paper; whether its present
    // status permits the step is left to the backend's row rules.
    const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("review")}};
    const QJsonArray changed = co_await m_client.from(QStringLiteral("exam_papers"))
                                   .update(changes)
                                   .eq(QStringLiteral("id"), paperId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        MySchool::refuseUnchanged(m_client, notSubmittable);
}

// Publishing, reopening and archiving go through named procedures, unlike submitForReview, which
// updates the row itself.
QCoro::Task<void> ExamService::publish(QString paperId) {
    co_await callProcedure(QStringLiteral("publish_exam_paper"), paperId);
}

QCoro::Task<void> ExamService::revertToDraft(QString paperId) {
    co_await callProcedure(QStringLiteral("reopen_exam_paper"), paperId);
}

QCoro::Task<void> ExamService::archive(QString paperId) {
    co_await callProcedure(QStringLiteral("archive_exam_paper"), paperId);
}

// The shared path of the three procedures, which must all name their id parameter p_paper_id.
QCoro::Task<void> ExamService::callProcedure(QString name, QString paperId) {
    co_await moveStatus(m_client, {name, QStringLiteral("p_paper_id")}, paperId);
}

// The ids of the deleted rows are asked back, because a delete that matches nothing is not an
// error in itself. An empty answer is the only sign that the paper was missing or not allowed to
// go.
QCoro::Task<void> ExamService::deletePaper(QString paperId) {
    const QJsonArray removed = co_await m_client.from(QStringLiteral("exam_papers"))
                                   .deleteRows()
                                   .eq(QStringLiteral("id"), paperId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (removed.isEmpty())
        throw FormatError(notDeletable);
}

// Works as deletePaper does: no id in the answer means that nothing was deleted, and the user is
// told so.
QCoro::Task<void> ExamService::deleteQuestion(QString questionId) {
    const QJsonArray removed = co_await m_client.from(QStringLiteral("exam_questions"))
                                   .deleteRows()
                                   .eq(QStringLiteral("id"), questionId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (removed.isEmpty())
        throw FormatError(questionNotRemovable);
}

// An assignment holds its academic year directly, so all three parts come from the row itself.
QString ExamService::scopeKeyOfAssignment(const QJsonObject& assignment) {
    return scopeKey(assignment.value(QStringLiteral("class_id")),
                    assignment.value(QStringLiteral("subject_id")),
                    assignment.value(QStringLiteral("academic_year_id")));
}

// A period has no year column of its own; the year is taken from its term. Class c1 and subject s2
// in a term of year y3 give "c1::s2::y3", the same text as the matching assignment.
QString ExamService::scopeKeyOfPeriod(const QJsonObject& period) {
    return scopeKey(
        period.value(QStringLiteral("class_id")), period.value(QStringLiteral("subject_id")),
        rowOf(period, QStringLiteral("terms")).value(QStringLiteral("academic_year_id")));
}

QString ExamService::scopeKeyOfPaper(const QJsonObject& paper) {
    // The empty text returned without a period can match no assignment, as every assignment key
    // holds at least the separators. Going on with an empty object would give "::::", which an
    // assignment without any ids would share.
    const QJsonValue period = paper.value(QStringLiteral("assessment_periods"));
    // A paper without its period is in no scope.
    if (!period.isObject())
        return QString();
    // The embedded period has the same shape as a period row, so one function builds the key for
    // both.
    return scopeKeyOfPeriod(period.toObject());
}

} // namespace velmora::app::exams
