/*
 * Keeps mark drafts as JSON text in a key-value store that this class uses but does not own. key()
 * builds an entry's name, write, read and deleteDraft work on one name, and clearUser finds a
 * user's entries by how their names begin. The coroutines await nothing, so no other work on the
 * same thread runs between their store calls.
 */
#include "app/core/assessment/marks_draft_service.h"

#include "app/core/common/shared_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace velmora::app::assessment {

namespace {

// Changing this prefix would put drafts already stored out of reach of read and clearUser.
const QString keyPrefix = QStringLiteral("velmora_marks_");

} // namespace

MarksDraftService::MarksDraftService()
    : MarksDraftService(sharedClient().options().secureStore) {}

MarksDraftService::MarksDraftService(storage::SecureStore* store)
    : m_store(store) {
    if (!m_store)
        throw velmora::PlainError(QStringLiteral("Secure storage is not available."));
}

QString MarksDraftService::key(const QString& userId, const QString& schoolId,
                               const QString& periodId) {
    // The user comes first because clearUser selects entries by that leading part.
    return keyPrefix + userId + QLatin1Char('_') + schoolId + QLatin1Char('_') + periodId;
}

QCoro::Task<void> MarksDraftService::write(QString key, QJsonObject cells) {
    const QJsonObject draft{
        {QStringLiteral("cells"), cells},
        {QStringLiteral("updated_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)}};
    m_store->write(key, QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact)));
    co_return;
}

QCoro::Task<std::optional<QJsonObject>> MarksDraftService::read(QString key) {
    const std::optional<QString> stored = m_store->read(key);
    if (!stored)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // A bare JSON value (a number, a text, null) decodes, but is no draft.
        QJsonParseError wrapped;
        // In brackets, 42 becomes [42] with one element and means no draft. The text 1,2 gives two
        // elements and still throws, as broken JSON does.
        const QJsonDocument value = QJsonDocument::fromJson('[' + stored->toUtf8() + ']', &wrapped);
        if (wrapped.error == QJsonParseError::NoError && value.array().size() == 1)
            co_return std::nullopt;
        throw velmora::PlainError(QStringLiteral("The mark draft is not valid JSON: ") +
                                  error.errorString());
    }
    if (!document.isObject())
        co_return std::nullopt;
    co_return document.object();
}

QCoro::Task<void> MarksDraftService::deleteDraft(QString key) {
    m_store->remove(key);
    co_return;
}

QCoro::Task<void> MarksDraftService::clearUser(QString userId) {
    // The closing underscore keeps user 12 from matching the keys of user 123.
    const QString userPrefix = keyPrefix + userId + QLatin1Char('_');
    const QStringList keys = m_store->keys();
    for (const QString& key : keys) {
        if (key.startsWith(userPrefix))
            m_store->remove(key);
    }
    co_return;
}

} // namespace velmora::app::assessment
