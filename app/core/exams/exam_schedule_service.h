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

// What the schedule dialog sends for one session: the date as "yyyy-MM-dd", the times as
// "HH:mm:00", the venue and notes as typed and the invigilators' user ids.
struct ExamSessionInput {
    QString academicYearId;
    QString paperId;
    QString examDate;
    QString startTime;
    QString endTime;
    QString venue;
    QString notes;
    QStringList invigilatorIds;
};

// Examination sessions: one sitting of a published paper on a date, between two times, in a
// venue, with invigilating teachers. Reads go to the tables; every change goes through the
// backend's session procedures, which enforce who may do what in which status. Stateless: the
// caller's school is found afresh on every call. Reads without a caller give empty lists.
class ExamScheduleService {
public:
    explicit ExamScheduleService(backend::BackendClient& client = sharedClient());

    // The school's sessions of the year (of every year when yearId is empty), latest date and
    // start first, each with its paper and invigilators embedded. Teachers get the published
    // ones only.
    QCoro::Task<QJsonArray> sessions(QString yearId);
    // The teachers who may invigilate, by name descending.
    QCoro::Task<QJsonArray> teachers();
    // The school's published papers of every year, newest first.
    QCoro::Task<QJsonArray> papers();
    // The school's academic years with their terms, latest name first.
    QCoro::Task<QJsonArray> academicYears();

    QCoro::Task<void> create(ExamSessionInput session);
    QCoro::Task<void> update(QString sessionId, ExamSessionInput session);
    QCoro::Task<void> publish(QString sessionId);
    QCoro::Task<void> cancel(QString sessionId);
    QCoro::Task<void> reopen(QString sessionId);
    QCoro::Task<void> remove(QString sessionId);

    static inline const QString profileNotLoaded =
        QStringLiteral("Your school profile could not be loaded.");

private:
    // The caller's school, none without a profile; a profile that names no school refuses.
    static std::optional<MySchool> callerSchool(const Caller& caller);
    QCoro::Task<void> move(QString procedure, QString sessionId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::exams
