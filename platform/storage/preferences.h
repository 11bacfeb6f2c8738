#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;
class QVariant;

namespace velmora::storage {

struct PreferencesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Local per-user choices (update reminders, desktop-alert opt-in) in an INI file of the
// user's config folder. A getter answers nothing when the key is absent or its value does not
// read as that type (any single value reads as a string);
// a setter or remove throws PreferencesError when the file cannot be written.
// Instances over the same file share their values within the process.
class Preferences {
public:
    Preferences();
    explicit Preferences(const QString& filePath);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // preferences.ini in the "velmora" folder of the user's config folder.
    static QString defaultFilePath();

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);

    bool contains(const QString& key) const;
    void remove(const QString& key);

private:
    std::optional<QVariant> value(const QString& key) const;
    void store(const QString& key, const QString& value);
    void commit();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace velmora::storage
