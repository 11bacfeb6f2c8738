#include "platform/storage/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace velmora::storage {

namespace {
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerOnlyFolder = ownerOnly | QFile::ExeOwner;
} // namespace

FileSecureStore::FileSecureStore(QString filePath, QObject* parent)
    : SecureStore(parent)
    , m_filePath(std::move(filePath)) {}

std::optional<QString> FileSecureStore::read(const QString& key) {
    const QJsonObject values = load();
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return std::nullopt;
    return found->toString();
}

void FileSecureStore::write(const QString& key, const QString& value) {
    QJsonObject values = load();
    values.insert(key, value);
    save(values);
}

void FileSecureStore::remove(const QString& key) {
    QJsonObject values = load();
    if (!values.contains(key))
        return;
    values.remove(key);
    save(values);
}

QStringList FileSecureStore::keys() {
    return load().keys();
}

QJsonObject FileSecureStore::load() const {
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    // A file left with looser permissions (copied, restored from a backup) is tightened first.
    const QFile::Permissions allowed = ownerOnly | QFile::ReadUser | QFile::WriteUser;
    if ((file.permissions() & ~allowed) && !file.setPermissions(ownerOnly))
        throw SecureStoreError("The secure store file permissions could not be restricted.");
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreError("The secure store file could not be read.");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A damaged file is reported, never silently replaced: it may hold the only copy of a draft.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw SecureStoreError("The secure store file is damaged.");
    return document.object();
}

void FileSecureStore::save(const QJsonObject& values) const {
    // A folder made here is owner-only; an existing folder is left as it is, since it may be
    // shared (the file's own permissions protect the values).
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnlyFolder))
            throw SecureStoreError("The secure store folder could not be created.");
    }

    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw SecureStoreError("The secure store file could not be written.");
    // Restrict the temporary file before any secret is written into it.
    if (!file.setPermissions(ownerOnly))
        throw SecureStoreError("The secure store file permissions could not be restricted.");
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw SecureStoreError("The secure store file could not be written.");
}

} // namespace velmora::storage
