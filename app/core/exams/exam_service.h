#pragma once

#include "app/core/common/caller.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::exams {

// One question as it is added to a paper: every field of an `exam_questions` row but its id.
// Absent values are stored as nulls (core competences as an empty list).
struct ExamQuestion {
    QString paperId;
    std::optional<QString> sectionId;
    int sequenceNo = 0;
    QString questionText;
    QString questionType;
    double marks = 1;
    std::optional<QStringList> options;
    QString correctAnswer;
    QString explanation;
    std::optional<QString> cognitiveLevel;
    std::optional<QString> curriculumFrameworkId;
    std::optional<QString> strand;
    std::optional<QString> subStrand;
    std::optional<QString> contentStandardCode;
    std::optional<QString> indicatorCode;
    QStringList coreCompetences;
    std::optional<QString> sourceQuestionId;
};

// Examination papers with their sections and questions, the approved question bank, and the
// paper workflow (draft, review, published, back to draft, archived). Stateless: every call
// finds the caller afresh. The backend decides who may read and change which paper; reads
// degrade to empty lists when the caller cannot be resolved, and backend refusals pass through
// unchanged. Its own refusals are FormatErrors.
class ExamService {
public:
    explicit ExamService(backend::BackendClient& client = sharedClient());

    // The name of the caller's school as a printed paper shows it; empty without one.
    QCoro::Task<QString> schoolName();

    // The caller's own teaching assignments, latest year first.
    QCoro::Task<QJsonArray> assignments();
    // The assessment periods the caller may set a paper for: with allOfSchool an administrator
    // gets every period of the school, everybody else those of their teaching assignments.
    QCoro::Task<QJsonArray> periods(bool allOfSchool);
    // The papers the caller works on, newest first, each with its period embedded.
    QCoro::Task<QJsonArray> papers();
    // A paper's sections and questions, highest sequence number first.
    QCoro::Task<QJsonArray> sections(QString paperId);
    QCoro::Task<QJsonArray> questions(QString paperId);
    // The newest 200 approved bank questions of the class and subject.
    QCoro::Task<QJsonArray> approvedQuestionBank(QString classId, QString subjectId);

    // A new draft paper for a period in the caller's reach; its stored row.
    QCoro::Task<QJsonObject> createPaper(QString periodId, QString title, QString paperCode,
                                         QString instructions, int durationMinutes,
                                         double totalMarks);
    QCoro::Task<QJsonObject> addSection(QString paperId, QString title, QString instructions,
                                        int sequenceNo);
    QCoro::Task<void> addQuestion(ExamQuestion question);

    QCoro::Task<void> submitForReview(QString paperId);
    QCoro::Task<void> publish(QString paperId);
    QCoro::Task<void> revertToDraft(QString paperId);
    QCoro::Task<void> archive(QString paperId);
    QCoro::Task<void> deletePaper(QString paperId);
    QCoro::Task<void> deleteQuestion(QString questionId);

    // The teaching scope of an assignment, a period or a paper: class, subject and academic
    // year ids joined with "::" (a missing part is empty text).
    static QString scopeKeyOfAssignment(const QJsonObject& assignment);
    static QString scopeKeyOfPeriod(const QJsonObject& period);
    static QString scopeKeyOfPaper(const QJsonObject& paper);

    static inline const QString profileNotLoaded =
        QStringLiteral("Your school profile could not be loaded.");
    static inline const QString periodOutOfReach = QStringLiteral(
        "You do not have access to create an examination paper for this assessment period.");
    static inline const QString notSubmittable =
        QStringLiteral("This paper is no longer a draft you can submit. Refresh and try again.");
    static inline const QString notDeletable =
        QStringLiteral("Only a draft paper can be deleted. Refresh and try again.");
    static inline const QString questionNotRemovable =
        QStringLiteral("This question can no longer be removed. Refresh and try again.");

private:
    QCoro::Task<QJsonArray> periodsFor(Caller me, bool allOfSchool);
    QCoro::Task<void> callProcedure(QString name, QString paperId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::exams
