#pragma once

#include "platform/storage/secure_store.h"

#include <QJsonObject>

namespace velmora::storage {

// Keeps the values in one JSON file readable and writable by the owner only (0600; a folder
// it has to make is 0700). Used where no Secret Service is running. The file is read on every call
// and replaced atomically on every change, so several instances over one file stay consistent.
class FileSecureStore : public SecureStore {
    Q_OBJECT
public:
    explicit FileSecureStore(QString filePath, QObject* parent = nullptr);

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;

    const QString& filePath() const { return m_filePath; }

private:
    QJsonObject load() const;
    void save(const QJsonObject& values) const;

    QString m_filePath;
};

} // namespace velmora::storage
