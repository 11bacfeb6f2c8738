#pragma once

#include "platform/storage/secure_store.h"

namespace velmora::storage {

// Keeps each value as one item of the Secret Service (the desktop keyring), found by the
// attributes store name and key. Different store names never see each other's keys.
class LibsecretSecureStore : public SecureStore {
    Q_OBJECT
public:
    explicit LibsecretSecureStore(QString storeName = QStringLiteral("velmora"),
                                  QObject* parent = nullptr);

    // True when a Secret Service owns its name on the session bus right now (nothing is started).
    static bool serviceRunning();

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;

private:
    QByteArray m_storeName;
};

} // namespace velmora::storage
