#pragma once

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

namespace velmora::app::assessment {

// The fields of a curriculum blueprint that saveBlueprint stores, besides its coverage rows.
struct BlueprintDetails {
    QString frameworkId;
    QString purpose;
    QString mode;
    int durationMinutes = 0;
    double totalMarks = 0;
    QString curriculumVersion; // blank: stored as null
    QString teacherNotes;
};

// What mark entry opens with: the caller's school (empty without one), their teaching scopes as
// `teacherAssignments` gives them and the wanted period as `period` gives it.
struct ScopesAndPeriod {
    QString schoolId;
    QJsonArray assignments;
    std::optional<QJsonObject> period;
};

// What mark entry shows of one period: the period as `period` gives it (none when there is no
// such period), the learners enrolled in the class and year, and the stored scores of those
// learners and the period's components.
struct PeriodSheet {
    std::optional<QJsonObject> period;
    QJsonArray learners;
    QJsonArray scores;
};

// The data service of assessment work: teaching scopes, periods, schemes with their components,
// terms, enrolled learners and raw scores; creating periods, preparing a term, blueprints, and
// handing marks and submissions to the backend's procedures. It computes no result and keeps
// nothing between calls: each call reads the caller's staff profile afresh. Reads that filter
// by the school answer an empty list (or none) without one; its own refusals are FormatErrors;
// backend failures pass through unchanged.
class AssessmentService {
public:
    static inline const QString adminContextPrefix = QStringLiteral("admin-context-");

    explicit AssessmentService(backend::BackendClient& client = sharedClient());

    // The signed-in user's id from the session (no request); empty when signed out.
    QString signedInUserId() const;

    // The caller's teaching scopes; an administrator also gets one made-up context row for every
    // further class, subject and year that has a period.
    QCoro::Task<QJsonArray> teacherAssignments();
    // The scopes and the period (none when periodId is none) with one read of the caller: a
    // teacher's in one round trip.
    QCoro::Task<ScopesAndPeriod> scopesAndPeriod(std::optional<QString> periodId);
    QCoro::Task<QJsonArray> allAssignments();
    QCoro::Task<QJsonArray> schemes();
    QCoro::Task<QJsonArray> terms(QString academicYearId);
    // Every period of the school with its term and year, class, subject and scheme, the periods
    // of a term together; empty without a school.
    QCoro::Task<QJsonArray> schoolPeriods();
    QCoro::Task<QJsonArray> periodsForAssignment(QString classId, QString subjectId,
                                                 QString academicYearId);
    // The period of the school with its scheme's components under "assessment_components", or
    // none when there is no such period.
    QCoro::Task<std::optional<QJsonObject>> period(QString periodId);
    QCoro::Task<QJsonArray> enrolledStudents(QString classId, QString academicYearId);
    // The period, the enrolled learners (none without a class) and their scores in one round
    // trip: the period's scores come embedded in its row and are narrowed to those learners and
    // components here, the rows `scores` gives.
    QCoro::Task<PeriodSheet> periodSheet(QString periodId, QString classId, QString academicYearId);
    // Sends nothing when either list is empty.
    QCoro::Task<QJsonArray> scores(QString periodId, QStringList learnerIds,
                                   QStringList componentIds);

    // Stores the mark rows in one transaction. Answers the stored state of every cell sent:
    // {"scores": [{id, student_id, component_id, raw_score, updated_at}], "cleared":
    // [{student_id, component_id}]}.
    QCoro::Task<QJsonObject> saveMarksBatch(QString periodId, QJsonArray rows);
    QCoro::Task<void> submitPeriod(QString periodId);
    QCoro::Task<void> createPeriod(QString assignmentId, QString schemeId, QString termId);
    // schemeId none: the school's standard scheme.
    QCoro::Task<QJsonObject> prepareTermAssessments(std::optional<QString> schemeId, QString termId,
                                                    bool preview = false);

    QCoro::Task<QJsonArray> blueprintsForPeriod(QString periodId);
    QCoro::Task<QJsonArray> coreCompetences();
    // The curriculum framework (id, code, name, phase_name, source_url) whose class levels hold
    // level, or none.
    QCoro::Task<std::optional<QJsonObject>> curriculumFramework(int level);
    // Replaces the period's blueprint and all of its coverage rows at once, numbered 1..n in
    // the order given; answers the stored blueprint with its framework and rows.
    QCoro::Task<QJsonObject> saveBlueprint(QString periodId, BlueprintDetails details,
                                           QJsonArray items);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::assessment
