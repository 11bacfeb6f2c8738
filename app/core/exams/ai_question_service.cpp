/*
 * Has a server function write exam questions and manages them as drafts in the question bank.
 * Generating stores nothing: the questions go back to the caller, who passes the ones to keep on
 * for saving. Saving marks each row as AI-made and unapproved, and those two values are what the
 * list of pending drafts filters on. Editing touches only rows that are still unapproved, and
 * approval goes through a procedure of its own.
 */
#include "app/core/exams/ai_question_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/service_support.h"
#include "app/core/common/status_move.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"

namespace velmora::app::exams {

namespace {

const QString kDraftColumns =
    QStringLiteral("id,question_text,question_type,difficulty,marks,options,correct_answer,"
                   "explanation,approved,source,created_at,subjects(name),classes(name)");
// Used both for the generation request and for the saved row, so a key added here changes both.
const QStringList kCurriculumKeys{
    QStringLiteral("strand"), QStringLiteral("sub_strand"), QStringLiteral("content_standard_code"),
    QStringLiteral("indicator_code"), QStringLiteral("cognitive_level")};

// Any value as text: a text unchanged, a number in its shortest form, anything else its JSON.
QString asText(const QJsonValue& value, const QString& absent) {
    if (value.isUndefined() || value.isNull())
        return absent;
    if (value.isString())
        return value.toString();
    // Fifteen significant digits hide binary rounding and drop needless zeros: 0.1 stays "0.1" and
    // 4.0 becomes "4".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A list or an object gives the absent text, just like a missing value.
    return absent;
}

} // namespace

AIQuestionService::AIQuestionService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> AIQuestionService::generate(QuestionRequest request) {
    QJsonObject body{
        {QStringLiteral("subject_id"), request.subjectId},
        {QStringLiteral("subject_name"), request.subjectName},
        {QStringLiteral("class_id"), request.classId},
        {QStringLiteral("class_name"), request.className},
        {QStringLiteral("topic"), request.topic.trimmed()},
        {QStringLiteral("subtopic"), request.subtopic.trimmed()},
        {QStringLiteral("question_type"), request.questionType},
        {QStringLiteral("difficulty"), request.difficulty},
        {QStringLiteral("count"), request.count},
        {QStringLiteral("marks_per_question"), request.marksPerQuestion},
        {QStringLiteral("instructions"), request.instructions.trimmed()},
        {QStringLiteral("core_competences"), QJsonArray()},
    };
    // The curriculum keys are sent as nulls, so the function receives each of them even though the
    // request has no values for them.
    for (const QString& key : kCurriculumKeys)
        body.insert(key, QJsonValue::Null);
    const QJsonValue reply =
        co_await m_client.functions().invoke(QStringLiteral("generate-ai-questions"), body);
    // A reply that is not an object and an object without a questions list have separate messages.
    // An empty list is accepted and gives an empty result.
    if (!reply.isObject())
        throw FormatError(invalidResponse);
    const QJsonValue questions = reply.toObject().value(QStringLiteral("questions"));
    if (!questions.isArray())
        throw FormatError(noQuestions);
    QJsonArray kept;
    for (const QJsonValue& question : questions.toArray()) {
        // Entries that are not objects are left out without an error, so the caller may get fewer
        // questions than it asked for.
        if (question.isObject())
            kept.append(question);
    }
    co_return kept;
}

// Builds one question bank row without contacting the server. Wrongly typed marks or competences
// throw; other gaps are filled with defaults, such as short_answer for the type and medium for the
// difficulty.
QJsonObject AIQuestionService::draftRow(const QJsonObject& question, const QString& schoolId,
                                        const QString& subjectId, const QString& classId,
                                        const QString& userId) {
    const QJsonValue marks = question.value(QStringLiteral("marks"));
    // Missing or null marks pass and become 1 in the row, and 0 stays 0. A text such as "5" is
    // refused rather than converted.
    if (!marks.isUndefined() && !marks.isNull() && !marks.isDouble())
        throw FormatError(marksNotANumber);
    QJsonArray competences;
    const QJsonValue givenCompetences = question.value(QStringLiteral("core_competences"));
    // Anything but a list counts as no competences, but a list holding a single entry that is not
    // a text fails the question.
    if (givenCompetences.isArray()) {
        for (const QJsonValue& competence : givenCompetences.toArray()) {
            if (!competence.isString())
                throw FormatError(competencesNotTexts);
            competences.append(competence);
        }
    }
    const QJsonValue options = question.value(QStringLiteral("options"));
    // The source and approved values must match the filters in pendingDrafts, or saved drafts
    // would not show up there.
    QJsonObject row{
        {QStringLiteral("school_id"), schoolId},
        {QStringLiteral("subject_id"), subjectId},
        {QStringLiteral("class_id"), classId},
        {QStringLiteral("topic_id"), QJsonValue::Null},
        {QStringLiteral("subtopic_id"), QJsonValue::Null},
        {QStringLiteral("question_text"),
         asText(question.value(QStringLiteral("question_text")), QString()).trimmed()},
        {QStringLiteral("question_type"),
         asText(question.value(QStringLiteral("question_type")), QStringLiteral("short_answer"))},
        {QStringLiteral("difficulty"),
         asText(question.value(QStringLiteral("difficulty")), QStringLiteral("medium"))},
        {QStringLiteral("marks"), marks.isDouble() ? marks.toDouble() : 1.0},
        {QStringLiteral("options"), options.isArray() ? options : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("correct_answer"),
         asText(question.value(QStringLiteral("correct_answer")), QString())},
        {QStringLiteral("explanation"),
         asText(question.value(QStringLiteral("explanation")), QString())},
        {QStringLiteral("source"), QStringLiteral("ai")},
        {QStringLiteral("created_by"), userId},
        {QStringLiteral("approved"), false},
        {QStringLiteral("active"), true},
        {QStringLiteral("curriculum_framework_id"), QJsonValue::Null},
        {QStringLiteral("core_competences"), competences},
    };
    for (const QString& key : kCurriculumKeys) {
        const QJsonValue value = question.value(key);
        // QJsonObject removes a key that is given an undefined value. The explicit null keeps the
        // key, so all rows of a batch have the same columns.
        row.insert(key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    return row;
}

QCoro::Task<void> AIQuestionService::saveDrafts(QString subjectId, QString classId,
                                                QJsonArray questions) {
    // The session is checked before the school, so a signed-out user is asked to sign in and not
    // told that a school is missing.
    const Caller me = co_await Caller::read(m_client);
    if (!me.isSignedIn())
        throw FormatError(signInToSave);
    const MySchool school = me.school(noSchool);
    QJsonArray rows;
    // All rows are built before anything is sent, so one bad question throws while nothing has
    // been stored yet.
    for (const QJsonValue& question : questions)
        rows.append(draftRow(question.toObject(), school.id(), subjectId, classId, me.userId()));
    // An empty list sends no insert, but it comes after the checks above: a signed-out caller gets
    // the error even with nothing to save.
    if (rows.isEmpty())
        co_return;
    co_await m_client.from(QStringLiteral("question_bank")).insert(rows).execute();
}

QCoro::Task<QJsonArray> AIQuestionService::pendingDrafts() {
    const Caller me = co_await Caller::read(m_client);
    // A caller without a school sees an empty list here, whereas saving or editing throws.
    if (!me.hasSchool())
        co_return QJsonArray();
    co_return co_await me.school()
        .select(QStringLiteral("question_bank"), kDraftColumns)
        .eq(QStringLiteral("source"), QStringLiteral("ai"))
        .eq(QStringLiteral("approved"), false)
        .order(QStringLiteral("created_at"), false)
        .execute();
}

// Confined to the caller's school, and told when the row is no longer a draft: an update that
// touches no row raises nothing on its own.
QCoro::Task<void> AIQuestionService::updateDraft(QString draftId, QString questionText,
                                                 QString correctAnswer, QString explanation,
                                                 double marks, QStringList options) {
    const Caller me = co_await Caller::read(m_client);
    if (!me.isSignedIn())
        throw FormatError(signIn);
    // Zero marks are allowed; only negative ones are refused.
    if (marks < 0)
        throw FormatError(negativeMarks);
    const MySchool school = me.school(noSchool);
    const QJsonObject changes{
        {QStringLiteral("question_text"), questionText.trimmed()},
        {QStringLiteral("correct_answer"), correctAnswer.trimmed()},
        {QStringLiteral("explanation"), explanation.trimmed()},
        {QStringLiteral("marks"), marks},
        {QStringLiteral("options"), QJsonArray::fromStringList(options)},
    };
    // Asking for the ids back shows whether a row was changed. If someone approved the draft while
    // it was being edited, the approved filter matches nothing, the list is empty and the user is
    // told.
    const QJsonArray changed = co_await school.updateRows(QStringLiteral("question_bank"), changes)
                                   .eq(QStringLiteral("id"), draftId)
                                   .eq(QStringLiteral("approved"), false)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        MySchool::refuseUnchanged(m_client, noLongerDraft);
}

// Only the sign-in is checked on this side. The row is not updated directly as in updateDraft; the
// named procedure gets the draft's id as p_question_id.
QCoro::Task<void> AIQuestionService::approveDraft(QString draftId) {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signIn);
    co_await moveStatus(m_client,
                        {QStringLiteral("approve_ai_question"), QStringLiteral("p_question_id")},
                        draftId);
}

} // namespace velmora::app::exams
