#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {
class ValueNotifier;
} // namespace velmora::app

namespace velmora::app::school {

// The school profile texts the settings page saves.
struct SchoolProfileForm {
    QString name;
    QString schoolCode; // blank keeps the stored code
    QString region;
    QString district;
    QString address;
    QString phone;
    QString email;
    QString logoUrl;
};

// What the workspace frame shows of the signed-in staff member.
struct WorkspaceProfile {
    QString role;     // empty without a staff row
    QString fullName; // empty without a staff row
    std::optional<QJsonObject> school;
};

// School profile, academic years and terms, set-up counts, staff accounts and invitations, with
// an audit entry for each change. Its own refusals are FormatErrors ("Your account is not linked
// to a school.", ...); backend failures pass through.
class AdminService {
public:
    explicit AdminService(backend::BackendClient& client = sharedClient());

    // The current school row (a QJsonObject) or nothing, for every screen that shows the school.
    // Only this service sets it, each time it reads or saves the school.
    static ValueNotifier& schoolProfileNotifier();

    // The staff member's role and name and their school, which it publishes (also when none).
    // Nothing is read or published while nobody is signed in.
    QCoro::Task<std::optional<WorkspaceProfile>> workspaceProfile();

    QCoro::Task<QJsonObject> school();
    QCoro::Task<void> updateSchool(SchoolProfileForm form);
    QCoro::Task<QJsonArray> academicYears();
    QCoro::Task<void> createAcademicYear(QString name);
    QCoro::Task<void> ensureTerms(QString academicYearId);
    QCoro::Task<void> updateTerm(QString termId, std::optional<QDateTime> start,
                                 std::optional<QDateTime> end);
    QCoro::Task<void> setCurrentAcademicYear(QString academicYearId);
    QCoro::Task<QJsonArray> setupCounts();
    QCoro::Task<QJsonArray> users();
    QCoro::Task<QJsonArray> invitations();
    // The school's latest 100 audited actions, newest first, each with `action`, `actor_name`,
    // `entity_type` and `created_at`; administrators only.
    QCoro::Task<QList<QJsonObject>> activityHistory();

private:
    static void publishSchool(const std::optional<QJsonObject>& school);
    QCoro::Task<MySchool> requireSchool();
    QCoro::Task<void> audit(QString action, QString entityType, QString entityId,
                            QJsonObject details);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::school
