#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::exams {

// What the generator page asks the question generator for.
struct QuestionRequest {
    QString subjectId;
    QString subjectName;
    QString classId;
    QString className;
    QString topic;
    QString subtopic;
    QString questionType; // multiple_choice, true_false, short_answer or essay
    QString difficulty;   // easy, medium or hard
    int count = 10;
    double marksPerQuestion = 1;
    QString instructions;
};

// AI-drafted questions: asks the backend's generator (the edge function generate-ai-questions)
// for questions on a topic, files the ones a teacher keeps as unapproved drafts in the school's
// question bank, and serves their review: listing, correcting and approving them. Stateless.
class AIQuestionService {
public:
    explicit AIQuestionService(backend::BackendClient& client = sharedClient());

    // The generated questions, in the generator's order; elements that are no objects are
    // dropped. An empty list is a valid answer.
    QCoro::Task<QJsonArray> generate(QuestionRequest request);
    // Files the questions as AI drafts of the subject and class, in one insert; nothing is sent
    // for an empty list, and nothing is written when any question cannot be filed.
    QCoro::Task<void> saveDrafts(QString subjectId, QString classId, QJsonArray questions);

    // The review (AIQuestionReviewService): the school's drafts, newest first; empty when signed
    // out or without a school.
    QCoro::Task<QJsonArray> pendingDrafts();
    // Corrects a draft of the caller's school; refuses negative marks (0 is stored as 0), and
    // refuses when it is no longer a draft.
    QCoro::Task<void> updateDraft(QString draftId, QString questionText, QString correctAnswer,
                                  QString explanation, double marks, QStringList options);
    QCoro::Task<void> approveDraft(QString draftId);

    // One generated question as the row saveDrafts inserts for it; throws a FormatError when its
    // marks or competences cannot be stored.
    static QJsonObject draftRow(const QJsonObject& question, const QString& schoolId,
                                const QString& subjectId, const QString& classId,
                                const QString& userId);

    static inline const QString invalidResponse =
        QStringLiteral("The AI service returned an invalid response.");
    static inline const QString noQuestions =
        QStringLiteral("The AI service did not return any questions.");
    static inline const QString signInToSave =
        QStringLiteral("You must be signed in to save questions.");
    static inline const QString noSchool =
        QStringLiteral("Your account is not linked to a school.");
    static inline const QString signIn = QStringLiteral("You must be signed in.");
    static inline const QString marksNotANumber =
        QStringLiteral("A generated question has marks that are not a number.");
    static inline const QString competencesNotTexts =
        QStringLiteral("A generated question has core competences that are not texts.");
    static inline const QString negativeMarks =
        QStringLiteral("Marks cannot be negative. Enter 0 or more.");
    static inline const QString noLongerDraft =
        QStringLiteral("This AI question is no longer waiting for approval.");

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::exams
