#pragma once

#include "app/core/common/search_texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace velmora::app::learners {

// The admissions page's loaded applications and filters, and what it shows of them. Pure. What the
// search looks in is found once, as the applications arrive.
class AdmissionList {
public:
    QString searchText;
    QString statusFilter = QStringLiteral("all");

    // The stored statuses in the order the page offers them.
    static const QList<QString>& statuses();
    // "Under review" for under_review; any other text as it stands.
    static QString statusLabel(const QString& status);
    // A missing status counts as "draft".
    static QString statusOf(const QJsonObject& application);

    // The applications, newest first.
    void setApplications(const QJsonArray& applications);
    const QJsonArray& applications() const { return m_applications; }

    QList<QJsonObject> visible() const;
    // Where the visible applications stand among applications(), in order.
    QList<qsizetype> visibleIndexes() const;
    // A hash of every field of application index, found once as the applications arrive: two
    // applications with the same fields have the same hash.
    size_t fieldsHash(qsizetype index) const { return m_hashes.at(index); }
    // "all" and one count per status found, over every loaded application.
    QMap<QString, int> stats() const;

private:
    QJsonArray m_applications;
    // Number, learner, guardian and guardian phone of each application, joined with spaces.
    SearchTexts m_texts;
    QList<size_t> m_hashes;
};

} // namespace velmora::app::learners
