#pragma once

#include "app/core/common/caller.h"
#include "app/core/common/shared_client.h"
#include "app/core/timetable/timetable_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::timetable {

// One weekly period as the period editor sends it.
struct PeriodValues {
    QString academicYearId;
    std::optional<QString> termId; // none: every term of the year
    QString classId;
    QString subjectId;
    QString teacherId;
    int weekday = 1;
    QString startTime; // "07:05:00"
    QString endTime;
    QString room; // trimmed when stored; blank is stored as none
    QString status;
};

// The school timetable: its periods, the lists the period editor chooses from and the school's
// lesson reminder settings. Reads answer empty lists (or the default settings) for a caller
// without a staff profile; teachers read only their own published periods.
class TimetableService {
public:
    explicit TimetableService(backend::BackendClient& client = sharedClient());

    // The periods of the year (of the term and the whole year when a term is given), the latest
    // day and the latest time first.
    QCoro::Task<QJsonArray> entries(QString academicYearId,
                                    std::optional<QString> termId = std::nullopt);
    // The same for a caller its host has read already.
    QCoro::Task<QJsonArray> entries(Caller caller, QString academicYearId,
                                    std::optional<QString> termId = std::nullopt);
    QCoro::Task<QJsonArray> teachers();
    QCoro::Task<QJsonArray> subjects();
    QCoro::Task<QJsonArray> classes();
    // The school's years with their terms, the name that sorts highest first.
    QCoro::Task<QJsonArray> academicYears();

    QCoro::Task<void> create(PeriodValues period);
    QCoro::Task<void> update(QString periodId, PeriodValues period);
    QCoro::Task<void> remove(QString periodId);

    QCoro::Task<ReminderSettings> reminderSettings();
    QCoro::Task<void> saveReminderSettings(bool enabled, int minutes, QString timezone);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::timetable
