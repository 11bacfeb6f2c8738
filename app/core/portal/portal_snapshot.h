#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::portal {

class PortalService;

// Everything the portal shows at once: the account's rights, its learners, the selected
// learner's terms and announcements, and the overview of the selected term.
struct PortalSnapshot {
    QJsonObject access;
    QList<QJsonObject> learners;
    QString learnerId;
    QList<QJsonObject> terms;
    std::optional<QString> termId;
    std::optional<QJsonObject> overview;
    QList<QJsonObject> announcements;

    // A right is granted only when its field is true.
    bool can(const QString& right) const;
    // The selected learner, or the first one.
    QJsonObject learner() const;
};

// The whole portal for the account: claims the access, reads its rights and learners, keeps the
// selected learner and term while they are still offered (else the first learner and the
// preferred term), and reads that learner's terms, overview and announcements. Fails with the
// portal's own sentences when the access is missing, unavailable or has no learner.
QCoro::Task<PortalSnapshot> readPortal(PortalService& service, std::optional<QString> schoolCode,
                                       std::optional<QString> learnerId,
                                       std::optional<QString> termId, QDate today);

// The same snapshot for another learner: its terms, the preferred term's overview and its
// announcements. The caller applies it only when the whole read succeeded, so one learner's
// figures never stand under another's name.
QCoro::Task<PortalSnapshot> readLearner(PortalService& service, PortalSnapshot current,
                                        std::optional<QString> schoolCode, QString learnerId,
                                        QDate today);

// The same snapshot for another term of the selected learner.
QCoro::Task<PortalSnapshot> readTerm(PortalService& service, PortalSnapshot current,
                                     std::optional<QString> schoolCode, QString termId);

} // namespace velmora::app::portal
