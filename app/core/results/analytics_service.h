#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::results {

// The figures of the analytics page for the caller's school: its academic years, active classes
// and the terms of a year, and the snapshot of one year and term, optionally of one class, computed
// here from the approved results, enrolments, attendance and teaching assignments read for it
// (analytics_figures). Reads only.
class AnalyticsService {
public:
    explicit AnalyticsService(backend::BackendClient& client = sharedClient());

    // Names that sort highest first.
    QCoro::Task<QJsonArray> years();
    // Highest level first, then the name that sorts highest.
    QCoro::Task<QJsonArray> classes();
    // The term that starts last first; terms without a start date last.
    QCoro::Task<QJsonArray> terms(QString yearId);
    // classId none: every class of the school.
    QCoro::Task<QJsonObject> snapshot(QString yearId, QString termId,
                                      std::optional<QString> classId);

private:
    QCoro::Task<QJsonArray> activeClassIds(std::optional<QString> classId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::results
