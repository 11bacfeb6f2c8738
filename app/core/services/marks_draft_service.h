#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace velmora::storage {
class SecureStore;
}

namespace velmora::app {

// Unsaved marks kept on the device, one secure-store entry per user, school and period.
class MarksDraftService {
public:
    // Throws when there is no secure store to keep drafts in.
    explicit MarksDraftService(storage::SecureStore* store);

    static QString key(const QString& userId, const QString& schoolId, const QString& periodId);

    // Removes every draft of the user, one key after the other. Store errors reach the caller.
    QCoro::Task<void> clearUser(QString userId);

private:
    storage::SecureStore* m_store;
};

} // namespace velmora::app
