#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace velmora::storage {

struct SecureStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Key-value storage for secrets (the auth session, mark drafts). Calls are synchronous and
// throw SecureStoreError when the store cannot be used.
class SecureStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() = 0;

    QStringList keysWithPrefix(const QString& prefix);
};

// Keeps everything in memory; for tests.
class MemorySecureStore : public SecureStore {
    Q_OBJECT
public:
    using SecureStore::SecureStore;
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;

private:
    QMap<QString, QString> m_values;
};

} // namespace velmora::storage
