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

// What the analytics page opens with: the lists of its filters, the year shown with its terms,
// and the snapshot of the term shown.
struct AnalyticsOpening {
    QJsonArray years;
    QJsonArray classes;
    std::optional<QString> year;         // none: the school has no years
    QJsonArray terms;                    // of the year shown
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

    // The lists, the given year (else the current one, else the first) with its terms, and the
    // snapshot of the given term (else the one that starts last): the lists and the terms in one
    // round trip, the figures in a second. A failure of the lists fails the call; a failure of
    // the figures is kept in figuresFailure.
    QCoro::Task<AnalyticsOpening> opening(std::optional<QString> yearId,
                                          std::optional<QString> termId,
                                          std::optional<QString> classId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::results
