#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::storage {
class SecureStore;
}

namespace velmora::app::assessment {

// Unsaved marks kept on the device, one secure-store entry per user, school and period. A draft
// is the JSON text {"cells": {<cell key>: {"text", "expected_updated_at"}}, "updated_at": <when
// written>} and is always written whole. The store answers at once, so every call has finished
// when its task is first resumed; store errors reach the caller.
class MarksDraftService {
public:
    // On the process-wide backend client's secure store.
    MarksDraftService();
    // Throws when there is no secure store to keep drafts in.
    explicit MarksDraftService(storage::SecureStore* store);

    static QString key(const QString& userId, const QString& schoolId, const QString& periodId);

    QCoro::Task<void> write(QString key, QJsonObject cells);
    // The stored draft, or none when the key holds nothing or no JSON object. Throws when the
    // stored text is not JSON.
    QCoro::Task<std::optional<QJsonObject>> read(QString key);
    QCoro::Task<void> deleteDraft(QString key);
    // Removes every draft of the user, one key after the other.
    QCoro::Task<void> clearUser(QString userId);

private:
    storage::SecureStore* m_store;
};

} // namespace velmora::app::assessment
