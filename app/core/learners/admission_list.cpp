/*
 * Holds the loaded admission applications, picks out those that pass the search text and the
 * status filter, and counts them by status. setApplications also prepares a search text and a hash
 * for each application. Both are addressed by the application's index, so all three lists may
 * change only together. The filters are public members read at each call, so setting one is enough
 * before asking for the visible applications again.
 */
#include "app/core/learners/admission_list.h"

#include <QStringList>

namespace velmora::app::learners {

const QList<QString>& AdmissionList::statuses() {
    static const QList<QString> all{QStringLiteral("draft"),        QStringLiteral("submitted"),
                                    QStringLiteral("under_review"), QStringLiteral("accepted"),
                                    QStringLiteral("rejected"),     QStringLiteral("waitlisted")};
    return all;
}

// A status added to statuses() needs its label here too, or its stored form is shown.
QString AdmissionList::statusLabel(const QString& status) {
    static const QMap<QString, QString> labels{
        {QStringLiteral("draft"), QStringLiteral("Draft")},
        {QStringLiteral("submitted"), QStringLiteral("Submitted")},
        {QStringLiteral("under_review"), QStringLiteral("Under review")},
        {QStringLiteral("accepted"), QStringLiteral("Accepted")},
        {QStringLiteral("rejected"), QStringLiteral("Rejected")},
        {QStringLiteral("waitlisted"), QStringLiteral("Waitlisted")}};
    return labels.value(status, status);
}

// Null or a value that is not text also counts as "draft", but an empty string is kept as a status
// of its own.
QString AdmissionList::statusOf(const QJsonObject& application) {
    const QJsonValue status = application.value(QLatin1String("status"));
    return status.isString() ? status.toString() : QStringLiteral("draft");
}

void AdmissionList::setApplications(const QJsonArray& applications) {
    m_applications = applications;
    // A missing field, or one that is not text, adds an empty piece, so it cannot be found by
    // searching but does no harm to the others.
    m_texts = SearchTexts(applications, [](const QJsonObject& application) {
        return QStringList{application.value(QLatin1String("application_no")).toString(),
                           application.value(QLatin1String("full_name")).toString(),
                           application.value(QLatin1String("guardian_name")).toString(),
                           application.value(QLatin1String("guardian_phone")).toString()}
            .join(QLatin1Char(' '));
    });
    m_hashes.clear();
    m_hashes.reserve(applications.size());
    // An item that is not an object is hashed as an empty one rather than skipped, which keeps the
    // hashes in step with the indexes.
    for (const QJsonValue& application : applications)
        m_hashes.append(qHash(application.toObject()));
}

QList<qsizetype> AdmissionList::visibleIndexes() const {
    const QString search = SearchTexts::wanted(searchText);
    QList<qsizetype> shown;
    for (qsizetype index = 0; index < m_applications.size(); ++index) {
        if (!m_texts.holds(index, search))
            continue;
        if (statusFilter != QLatin1String("all") &&
            m_applications.at(index).toObject().value(QLatin1String("status")).toString() !=
                statusFilter)
            continue;
        // The place among all applications, not among those shown: if the first and third of three
        // pass, the result is 0 and 2. fieldsHash takes the same index.
        shown.append(index);
    }
    return shown;
}

QList<QJsonObject> AdmissionList::visible() const {
    QList<QJsonObject> shown;
    for (const qsizetype index : visibleIndexes())
        shown.append(m_applications.at(index).toObject());
    return shown;
}

QMap<QString, int> AdmissionList::stats() const {
    // "all" is present even when nothing is loaded, and is then 0. A status that no application
    // has gets no entry at all.
    QMap<QString, int> counts{{QStringLiteral("all"), int(m_applications.size())}};
    for (const QJsonValue& application : m_applications)
        ++counts[statusOf(application.toObject())];
    return counts;
}

} // namespace velmora::app::learners
