/*
 * Names each draft by a fixed prefix plus user, school and period, so clearing a user needs only a
 * scan of the store's keys and no separate list of drafts.
 */
#include "app/core/services/marks_draft_service.h"

#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"

#include <QStringList>

namespace velmora::app {

namespace {

const QString keyPrefix = QStringLiteral("velmora_marks_");

} // namespace

MarksDraftService::MarksDraftService(storage::SecureStore* store)
    : m_store(store) {
    if (!m_store)
        throw velmora::PlainError(QStringLiteral("Secure storage is not available."));
}

QString MarksDraftService::key(const QString& userId, const QString& schoolId,
                               const QString& periodId) {
    return keyPrefix + userId + QLatin1Char('_') + schoolId + QLatin1Char('_') + periodId;
}

QCoro::Task<void> MarksDraftService::clearUser(QString userId) {
    // Must match the start of what key() builds. The closing underscore keeps a clear of user 12
    // away from the drafts of user 123.
    const QString userPrefix = keyPrefix + userId + QLatin1Char('_');
    const QStringList keys = m_store->keys();
    for (const QString& key : keys) {
        if (key.startsWith(userPrefix))
            m_store->remove(key);
    }
    co_return;
}

} // namespace velmora::app
