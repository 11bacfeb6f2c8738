/*
 * Chooses where secrets are kept: the keyring if it is registered and answers a trial call,
 * otherwise a file in the user's data folder. The choice is made once per call and the returned
 * store does not switch later.
 */
#include "platform/storage/secure_store_factory.h"

#include "platform/storage/file_secure_store.h"
#include "platform/storage/libsecret_secure_store.h"
#include "platform/storage/storage_log.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora::storage {

QString defaultSecureStoreFilePath() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataHome).filePath(QStringLiteral("velmora/secrets/secure_store.json"));
}

SecureStore* createSecureStore(QObject* parent) {
    if (LibsecretSecureStore::serviceRunning()) {
        auto* keyring = new LibsecretSecureStore(QStringLiteral("velmora"), parent);
        try {
            // The result is dropped; a registered service can still fail, and this call makes it
            // throw here.
            keyring->keys();
            return keyring;
        } catch (const SecureStoreError& error) {
            qCDebug(storageLog) << "The keyring does not answer:" << error.what();
            // Deleted now, or it would linger under parent until that is destroyed.
            delete keyring;
        }
    }
    const QString path = defaultSecureStoreFilePath();
    qCDebug(storageLog) << "No Secret Service keyring is running; secrets are kept in the"
                        << "owner-only file" << path;
    return new FileSecureStore(path, parent);
}

} // namespace velmora::storage
