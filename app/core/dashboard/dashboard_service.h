#pragma once

#include "app/core/common/caller.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::dashboard {

// The head counts of the dashboard. For teachers, classes and subjects are the distinct ones of
// their assignments and submitted periods those of their own classes and subjects.
struct DashboardCounts {
    qint64 students = 0;
    qint64 teachers = 0;
    qint64 classes = 0;
    qint64 subjects = 0;
    qint64 aiDrafts = 0;
    qint64 assessmentItems = 0;
    qint64 submittedPeriods = 0;
};

// One load of the staff dashboard.
struct DashboardData {
    // The caller's row as the load read it, which the dashboard's cards take instead of reading
    // it again; none before the first load.
    std::optional<Caller> caller;
    // The school's current academic years with their terms (one, unless the school has marked
    // several or none), which the lessons card takes too.
    QJsonArray currentYears;
    QString role;
    QString userName = QStringLiteral("User");
    QString schoolName = QStringLiteral("School dashboard");
    std::optional<QJsonObject> school;
    // The current academic year's name; without a current year the dashboard names none, as
    // today's lessons and the settings page do not either.
    QString yearLabel = QStringLiteral("Academic year not set");
    // The current year's terms, when at least one of them has both dates.
    std::optional<QJsonArray> datedTerms;
    DashboardCounts counts;
    // Teachers: their assignments of every year, the latest year first.
    QJsonArray assignments;
    // Administrators: the set-up checks the counts decide.
    std::optional<QVariantMap> setupStatus;
    // Administrators: some count could not be read (it reads 0).
    bool countsFailed = false;
};

// Reads the staff dashboard: the caller with their school, the current year and its terms, and
// the head counts of the caller's role, counted by the backend without fetching rows.
class DashboardService {
public:
    explicit DashboardService(backend::BackendClient& client = sharedClient());

    // Refuses with "Please sign in." when signed out and "Your account is not linked to a
    // school." without a school; a failed count or year read does not fail the load.
    QCoro::Task<DashboardData> load();

private:
    QCoro::Task<DashboardData> read();

    backend::BackendClient& m_client;
};

} // namespace velmora::app::dashboard
