/*
 * Stores secrets in the desktop keyring through libsecret's blocking calls. Each item carries a
 * store name and a key as attributes; single-value calls match on both, while listing matches on
 * the store name alone. Every call passes a GError to throwOnError, which turns a failure into
 * SecureStoreError.
 */
#include "platform/storage/libsecret_secure_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

// glib declares members named "signals"; Qt's keyword macro must not rewrite them.
#undef signals
#include <libsecret/secret.h>

namespace velmora::storage {

namespace {

// The entry with a null name ends the attribute list. With SECRET_SCHEMA_NONE the schema name
// takes part in matching too, so changing it would hide items already stored.
const SecretSchema& schema() {
    static const SecretSchema value = {"app.velmora.SecureStore",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return value;
}

// Throws when a libsecret call reported an error, and frees it either way.
void throwOnError(GError* error, const char* action) {
    if (!error)
        return;
    // The text is copied out before the error that owns it is freed.
    const std::string message =
        std::string("The keyring could not ") + action + ": " + error->message;
    g_error_free(error);
    throw SecureStoreError(message);
}

} // namespace

LibsecretSecureStore::LibsecretSecureStore(QString storeName, QObject* parent)
    : SecureStore(parent)
    , m_storeName(storeName.toUtf8()) {}

bool LibsecretSecureStore::serviceRunning() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

std::optional<QString> LibsecretSecureStore::read(const QString& key) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(&schema(), nullptr, &error, "store", m_storeName.constData(),
                                    "key", key.toUtf8().constData(), nullptr);
    // A null secret can mean a failure or a missing key, so the error has to be ruled out first.
    throwOnError(error, "read a value");
    if (!secret)
        return std::nullopt;
    QString value = QString::fromUtf8(secret);
    // libsecret owns the format of this buffer and wipes it on release, so it needs its own free
    // function.
    secret_password_free(secret);
    return value;
}

void LibsecretSecureStore::write(const QString& key, const QString& value) {
    GError* error = nullptr;
    const QByteArray keyText = key.toUtf8();
    const QByteArray label = "Velmora: " + keyText;
    // An item with the same store and key is updated rather than duplicated; the label is only
    // what keyring tools display.
    secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                               value.toUtf8().constData(), nullptr, &error, "store",
                               m_storeName.constData(), "key", keyText.constData(), nullptr);
    throwOnError(error, "store a value");
}

void LibsecretSecureStore::remove(const QString& key) {
    GError* error = nullptr;
    secret_password_clear_sync(&schema(), nullptr, &error, "store", m_storeName.constData(), "key",
                               key.toUtf8().constData(), nullptr);
    // Clearing a key that does not exist sets no error, so removing it twice does not throw.
    throwOnError(error, "remove a value");
}

QStringList LibsecretSecureStore::keys() {
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL only one match would come back. The secrets themselves are not
    // requested, as the attributes are enough.
    GList* items = secret_password_search_sync(&schema(), SECRET_SEARCH_ALL, nullptr, &error,
                                               "store", m_storeName.constData(), nullptr);
    throwOnError(error, "list its values");
    QStringList keys;
    for (GList* item = items; item; item = item->next) {
        GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
        if (const auto* key = static_cast<const char*>(g_hash_table_lookup(attributes, "key")))
            keys.append(QString::fromUtf8(key));
        // The key text belongs to the table, so it is copied into the list before this reference
        // is dropped.
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    // Sorted so that the order does not depend on the keyring, as with the map behind
    // MemorySecureStore.
    keys.sort();
    return keys;
}

} // namespace velmora::storage
