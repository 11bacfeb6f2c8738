/*
 * Implements prefix search on top of whatever keys() a store provides, and a store held in a map
 * that is lost with the object.
 */
#include "platform/storage/secure_store.h"

namespace velmora::storage {

QStringList SecureStore::keysWithPrefix(const QString& prefix) {
    QStringList matching;
    for (const QString& key : keys()) {
        // The match is case-sensitive, and an empty prefix matches every key.
        if (key.startsWith(prefix))
            matching.append(key);
    }
    return matching;
}

std::optional<QString> MemorySecureStore::read(const QString& key) {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

void MemorySecureStore::write(const QString& key, const QString& value) {
    m_values.insert(key, value);
}
void MemorySecureStore::remove(const QString& key) {
    m_values.remove(key);
}
QStringList MemorySecureStore::keys() {
    // QMap keeps its keys sorted, so the list is in ascending order.
    return m_values.keys();
}

} // namespace velmora::storage
