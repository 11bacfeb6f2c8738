#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::results {

// A year's terms with the snapshot of the term shown.
struct YearFigures {
    QJsonArray terms;
    std::optional<QString> term;         // none: the year has no terms
    std::optional<QJsonObject> snapshot; // none without a term or when the figures failed
    std::exception_ptr figuresFailure;
};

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

    // The terms of a year and the snapshot of one of them (the given one, else the one that
    // starts last), in fewer round trips than terms then snapshot. A failure of the terms fails
    // the call; a failure of the figures is kept in figuresFailure.
    QCoro::Task<YearFigures> yearFigures(QString yearId, std::optional<QString> termId,
                                         std::optional<QString> classId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::results
