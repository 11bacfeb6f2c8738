/*
 * Gathers what the portal page shows into one PortalSnapshot, in dependent steps: access, then
 * learners, then the chosen learner's terms, then that term's overview and the announcements.
 * readPortal runs the whole chain, while readLearner and readTerm take an existing snapshot and
 * renew only what depends on the new choice. Each returns its snapshot only when all its reads
 * succeed, so a failure gives an exception and no half-filled result.
 */
#include "app/core/portal/portal_snapshot.h"

#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "platform/base/errors.h"

namespace velmora::app::portal {

namespace {

// An absent id is never offered. An id that is no longer in the rows is refused too, which lets
// readPortal drop an outdated choice.
bool offers(const QList<QJsonObject>& rows, const std::optional<QString>& id) {
    if (!id)
        return false;
    for (const QJsonObject& row : rows)
        if (row.value(QStringLiteral("id")).toString() == *id)
            return true;
    return false;
}

QCoro::Task<void> readLearnerTerm(PortalService& service, PortalSnapshot& snapshot,
                                  std::optional<QString> schoolCode) {
    // Cleared first because readLearner passes in a snapshot still holding the previous learner's
    // overview, which would otherwise remain when the new learner has no term.
    snapshot.overview.reset();
    if (snapshot.termId)
        snapshot.overview =
            co_await service.overview(schoolCode, snapshot.learnerId, *snapshot.termId);
    snapshot.announcements = co_await service.announcements(schoolCode, snapshot.learnerId);
}

} // namespace

// Only a JSON true grants the right; a missing key, the text "true" or the number 1 does not.
bool PortalSnapshot::can(const QString& right) const {
    return access.value(right) == QJsonValue(true);
}

// Falls back to the first learner when the id matches no row, and to an empty object when there
// are none.
QJsonObject PortalSnapshot::learner() const {
    for (const QJsonObject& row : learners)
        if (row.value(QStringLiteral("id")).toString() == learnerId)
            return row;
    return learners.isEmpty() ? QJsonObject() : learners.first();
}

QCoro::Task<PortalSnapshot> readPortal(PortalService& service, std::optional<QString> schoolCode,
                                       std::optional<QString> learnerId,
                                       std::optional<QString> termId, QDate today) {
    PortalSnapshot snapshot;
    // The claim runs before myAccess because it links the account to its approved access, which
    // myAccess then reads.
    const std::optional<QJsonObject> claimed = co_await service.claimAccess(schoolCode);
    if (!claimed)
        throw FormatError(
            QStringLiteral("This email has not been approved for portal access by the school."));
    const std::optional<QJsonObject> access = co_await service.myAccess(schoolCode);
    if (!access)
        throw FormatError(QStringLiteral("Portal access is suspended or unavailable."));
    snapshot.access = *access;
    snapshot.learners = co_await service.linkedStudents(schoolCode);
    if (snapshot.learners.isEmpty())
        throw FormatError(QStringLiteral("Your account is active, but no learner has been linked "
                                         "yet. Contact the school administrator."));
    // learnerId is dereferenced only after offers has found it, which also proves it holds a
    // value. The list is known to be non-empty here, so first() is valid.
    snapshot.learnerId = offers(snapshot.learners, learnerId)
                             ? *learnerId
                             : snapshot.learners.first().value(QStringLiteral("id")).toString();
    snapshot.terms = co_await service.termsForStudent(snapshot.learnerId);
    snapshot.termId =
        offers(snapshot.terms, termId) ? termId : preferredTerm(snapshot.terms, today);
    co_await readLearnerTerm(service, snapshot, schoolCode);
    co_return snapshot;
}

QCoro::Task<PortalSnapshot> readLearner(PortalService& service, PortalSnapshot current,
                                        std::optional<QString> schoolCode, QString learnerId,
                                        QDate today) {
    PortalSnapshot snapshot = std::move(current);
    snapshot.learnerId = learnerId;
    snapshot.terms = co_await service.termsForStudent(learnerId);
    // The earlier term is not carried over, since the terms now belong to another learner; the
    // choice is made afresh from the new list.
    snapshot.termId = preferredTerm(snapshot.terms, today);
    co_await readLearnerTerm(service, snapshot, schoolCode);
    co_return snapshot;
}

// Learner, terms and announcements stay as they were, as announcements are read per learner and
// not per term. The term is taken as given, without checking it against snapshot.terms.
QCoro::Task<PortalSnapshot> readTerm(PortalService& service, PortalSnapshot current,
                                     std::optional<QString> schoolCode, QString termId) {
    PortalSnapshot snapshot = std::move(current);
    snapshot.termId = termId;
    snapshot.overview = co_await service.overview(schoolCode, snapshot.learnerId, termId);
    co_return snapshot;
}

} // namespace velmora::app::portal
