#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace velmora::backend {

class BackendClient;

struct FileOptions {
    QString contentType = QStringLiteral("application/octet-stream");
    QString cacheControl = QStringLiteral("3600");
    bool upsert = false; // overwrite an existing object
};

// One bucket of object storage; failures throw StorageError.
class StorageBucket {
public:
    StorageBucket(BackendClient* client, QString bucket);

    // Returns the object key "<bucket>/<path>".
    QCoro::Task<QString> upload(const QString& path, const QByteArray& bytes,
                                const FileOptions& options = {});
    QCoro::Task<QByteArray> download(const QString& path);
    // The removed objects; missing paths are ignored.
    QCoro::Task<QJsonArray> remove(const QStringList& paths);
    // An absolute URL that reads the object without a session until it expires.
    QCoro::Task<QString> createSignedUrl(const QString& path, int expiresInSeconds);
    QString getPublicUrl(const QString& path) const;

private:
    QString objectPath(const QString& path) const; // bucket and path, each segment encoded

    BackendClient* m_client;
    QString m_bucket;
};

class StorageClient {
public:
    explicit StorageClient(BackendClient* client)
        : m_client(client) {}
    StorageBucket from(const QString& bucket) const { return StorageBucket(m_client, bucket); }

private:
    BackendClient* m_client;
};

} // namespace velmora::backend
