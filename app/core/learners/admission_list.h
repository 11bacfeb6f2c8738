#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace velmora::app::learners {

// The admissions page's loaded applications and filters, and what it shows of them. Pure.
struct AdmissionList {
    QJsonArray applications; // newest first
    QString searchText;
    QString statusFilter = QStringLiteral("all");

    // The stored statuses in the order the page offers them.
    static const QList<QString>& statuses();
    // "Under review" for under_review; any other text as it stands.
    static QString statusLabel(const QString& status);
    // A missing status counts as "draft".
    static QString statusOf(const QJsonObject& application);

    QList<QJsonObject> visible() const;
    // "all" and one count per status found, over every loaded application.
    QMap<QString, int> stats() const;
};

} // namespace velmora::app::learners
