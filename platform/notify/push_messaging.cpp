/*
 * Stores two push settings as booleans in the preferences object it owns and reads them back on
 * each query, keeping no copy in memory.
 */
#include "platform/notify/push_messaging.h"

#include "platform/storage/preferences.h"

namespace velmora::notify {

namespace {
const QString tokenDeletedKey = QStringLiteral("velmora_push_token_deleted");
const QString autoInitKey = QStringLiteral("velmora_push_auto_init");
} // namespace

PushMessaging::PushMessaging(std::unique_ptr<storage::Preferences> preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences)) {}

PushMessaging::~PushMessaging() = default;

void PushMessaging::deleteToken() {
    // Only sets a flag, which no method of this class resets.
    m_preferences->setBool(tokenDeletedKey, true);
}

bool PushMessaging::tokenDeleted() const {
    return m_preferences->getBool(tokenDeletedKey).value_or(false);
}

void PushMessaging::setAutoInitEnabled(bool enabled) {
    m_preferences->setBool(autoInitKey, enabled);
}

bool PushMessaging::isAutoInitEnabled() const {
    // A missing entry counts as enabled, so only a stored false switches it off.
    return m_preferences->getBool(autoInitKey).value_or(true);
}

} // namespace velmora::notify
