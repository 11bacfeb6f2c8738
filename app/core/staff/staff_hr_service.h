#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::staff {

struct LeaveRequest {
    QString staffUserId;
    QString leaveType;
    QDate startDate;
    QDate endDate;
    QString reason;
};

struct LeaveDecision {
    QString recordId;
    QString status;
    QString note;
};

// One staff member's HR profile as the form saves it; blank texts are stored as null.
struct StaffProfileForm {
    QString staffUserId;
    QString status;
    QString employmentType;
    std::optional<QDate> dateOfJoining;
    std::optional<QDate> contractStart;
    std::optional<QDate> contractEnd;
    QString staffCode;
    QString jobTitle;
    QString department;
    QString phone;
    QString address;
    QString qualification;
    QString emergencyContactName;
    QString emergencyContactPhone;
    QString notes;
};

// The staff directory with HR profiles, daily staff attendance and the leave register. Its own
// refusals are FormatErrors; backend failures pass through.
class StaffHrService {
public:
    explicit StaffHrService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonArray> staff();
    QCoro::Task<QJsonArray> attendance(QDate date);
    QCoro::Task<void> saveAttendance(QDate date, QString staffUserId, QString status);
    // One status for many staff members on one day, sent as one request: either every row is
    // stored or, on a failure, none is.
    QCoro::Task<void> saveAttendanceForAll(QDate date, QStringList staffUserIds, QString status);
    QCoro::Task<QJsonArray> leaveRecords();
    QCoro::Task<void> createLeave(LeaveRequest request);
    QCoro::Task<void> updateLeaveStatus(LeaveDecision decision);
    QCoro::Task<void> deleteLeave(QString id);
    QCoro::Task<void> saveProfile(StaffProfileForm form);

private:
    QJsonObject attendanceRow(const QString& schoolId, QDate date, const QString& staffUserId,
                              const QString& status);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::staff
