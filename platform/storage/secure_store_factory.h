#pragma once

#include <QString>

class QObject;

namespace velmora::storage {

class SecureStore;

// The owner-only file used when no keyring runs: velmora/secrets/secure_store.json in the
// user's data folder.
QString defaultSecureStoreFilePath();

// The Secret Service when a keyring answers on the session bus, the owner-only file otherwise.
SecureStore* createSecureStore(QObject* parent = nullptr);

} // namespace velmora::storage
