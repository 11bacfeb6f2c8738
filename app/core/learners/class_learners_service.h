#pragma once

#include "app/core/common/shared_client.h"
#include "app/core/import/tabular_parser.h"
#include "app/core/learners/class_list_data.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::learners {

// The class teacher's own classes and their learners, through the class-learner procedures:
// reading, registering and editing, importing, photos and report comments. The backend decides
// who may do what; its refusals pass through. Stateless.
class ClassLearnersService {
public:
    explicit ClassLearnersService(backend::BackendClient& client = sharedClient());

    static inline const QString signInFirst = QStringLiteral("Please sign in.");

    // The signed-in user's id; empty when nobody is signed in.
    QString userId() const;

    // Every class-teacher row of the signed-in user with `school_id`, `class_id`,
    // `academic_year_id`, `can_register_learners`, `classes(name)` and
    // `academic_years(name,is_current)`, as the backend orders them. "Please sign in." when
    // signed out.
    QCoro::Task<QJsonArray> assignments();
    QCoro::Task<QJsonArray> learners(QString classId, QString yearId);
    // All or nothing; the backend refuses outside 1 to 500 rows.
    QCoro::Task<void> importLearners(QString classId, QString yearId, QList<TabularRecord> records);
    // Registers (no learner id) or updates a learner; answers the learner's id.
    QCoro::Task<QString> saveLearner(QString classId, QString yearId,
                                     std::optional<QString> studentId, QJsonObject profile);
    // Points the learner at an uploaded photo, or clears the photo for none.
    QCoro::Task<void> setLearnerPhoto(QString classId, QString yearId, QString studentId,
                                      std::optional<QString> path);

    // The terms of a year, latest start first.
    QCoro::Task<QJsonArray> terms(QString yearId);
    // {conduct, attitude, interest, class_teacher_remarks, published}.
    QCoro::Task<QJsonObject> reportComments(QString classId, QString termId, QString studentId);
    QCoro::Task<void> saveReportComments(QString classId, QString termId, QString studentId,
                                         QJsonObject values);

    // The class read afresh for an export by owner, who must still be the one signed in.
    QCoro::Task<ClassListSnapshot> snapshot(QJsonObject assignment, QString owner);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::learners
