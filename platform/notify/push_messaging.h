#pragma once

#include <QObject>
#include <memory>

namespace velmora::storage {
class Preferences;
}

namespace velmora::notify {

// The push-messaging client: of it only token deletion and the auto-initialisation switch are
// used, and there is no push service for this desktop. Both are recorded in local preferences
// and nothing is sent anywhere. Preference failures throw storage::PreferencesError.
class PushMessaging : public QObject {
    Q_OBJECT
public:
    explicit PushMessaging(std::unique_ptr<storage::Preferences> preferences,
                           QObject* parent = nullptr);
    ~PushMessaging() override;

    void deleteToken();
    bool tokenDeleted() const;
    void setAutoInitEnabled(bool enabled);
    bool isAutoInitEnabled() const; // true until switched off, as a fresh client starts

private:
    std::unique_ptr<storage::Preferences> m_preferences;
};

} // namespace velmora::notify
