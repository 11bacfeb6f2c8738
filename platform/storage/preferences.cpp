/*
 * Reads and writes typed preferences as text in an INI file. Single-value setters go through
 * store, which clears the key, writes the text and commits; their getters fetch the text through
 * value and parse it back. Lists take a separate path, as a QSettings array whose size entry marks
 * them as present. Each change is synced to disk before the call returns.
 */
#include "platform/storage/preferences.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace velmora::storage {

namespace {
// A string list is a QSettings array under the key (key/size, key/1/item, ...): INI files keep
// no types, and a list of one or of none would otherwise read back as a string or as nothing.
const QString itemName = QStringLiteral("item");
// For the key "recent" this gives "recent/size", which exists even for an empty list.
QString listSizeKey(const QString& key) {
    return key + QStringLiteral("/size");
}
} // namespace

Preferences::Preferences()
    : Preferences(defaultFilePath()) {}

Preferences::Preferences(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath() {
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configHome).filePath(QStringLiteral("velmora/preferences.ini"));
}

std::optional<QVariant> Preferences::value(const QString& key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

// Only the exact texts "true" and "false" count; "1" or "True" answers nothing.
std::optional<bool> Preferences::getBool(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    const QString text = stored->toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The whole text must be a decimal integer that fits 64 bits, so "12" gives 12 while "12.5" or an
// empty text answers nothing.
std::optional<qint64> Preferences::getInt(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    bool ok = false;
    const qint64 number = stored->toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    bool ok = false;
    const double number = stored->toString().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    return stored->toString();
}

// A stored empty list has size 0 and reads back as an empty list, distinct from the nothing given
// for an absent key.
std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    if (!m_settings->contains(listSizeKey(key)))
        return std::nullopt;
    QStringList list;
    const int size = m_settings->beginReadArray(key);
    for (int index = 0; index < size; ++index) {
        // Indexes start at 0 here but at 1 in the file: index 0 reads key/1/item.
        m_settings->setArrayIndex(index);
        list.append(m_settings->value(itemName).toString());
    }
    m_settings->endArray();
    return list;
}

// Values are written as text, so they read back the same before and after the file is reloaded.
void Preferences::setBool(const QString& key, bool value) {
    store(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void Preferences::setInt(const QString& key, qint64 value) {
    store(key, QString::number(value));
}
void Preferences::setDouble(const QString& key, double value) {
    // 17 significant digits are enough to restore any finite double exactly; 0.1 is written as
    // 0.10000000000000001.
    store(key, QString::number(value, 'g', 17));
}
void Preferences::setString(const QString& key, const QString& value) {
    store(key, value);
}

void Preferences::setStringList(const QString& key, const QStringList& value) {
    // Clears a single value under the key and the items of a longer old list: going from three
    // items to one would otherwise leave key/2 and key/3 behind.
    m_settings->remove(key);
    m_settings->beginWriteArray(key, int(value.size()));
    for (int index = 0; index < value.size(); ++index) {
        m_settings->setArrayIndex(index);
        m_settings->setValue(itemName, value[index]);
    }
    // Closes the array's group; until then further keys would be written beneath it.
    m_settings->endArray();
    commit();
}

bool Preferences::contains(const QString& key) const {
    // A list has no value under the key itself, so its size entry is checked as well.
    return m_settings->contains(key) || m_settings->contains(listSizeKey(key));
}

void Preferences::remove(const QString& key) {
    // QSettings also removes everything beneath the key, which covers lists.
    m_settings->remove(key);
    commit();
}

void Preferences::store(const QString& key, const QString& value) {
    m_settings->remove(key); // also a list stored under the key before
    m_settings->setValue(key, value);
    commit();
}

void Preferences::commit() {
    // Writes now instead of at some later event loop pass, so that a failure can be reported to
    // the caller that made the change.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw PreferencesError("The preferences could not be saved.");
}

} // namespace velmora::storage
