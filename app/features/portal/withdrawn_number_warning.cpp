/*
 * Warns when the typed number was withdrawn from SMS and saving would record permission again. An
 * edit drops the stored date and outdated replies, a rest in typing starts check(), and retell()
 * draws the line from the stored date and the Records callback.
 */
#include "app/features/portal/withdrawn_number_warning.h"

#include "app/core/common/friendly_error.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/widgets/typing_pause.h"

namespace velmora::app {

WithdrawnNumberWarning::WithdrawnNumberWarning(QLineEdit* phone, Records records, Read read)
    : m_phone(phone)
    , m_records(std::move(records))
    , m_read(std::move(read)) {
    auto* pause = new TypingPause(
        phone, this,
        [this] {
            m_reads.invalidate();
            m_withdrawnAt.reset();
            retell();
        },
        [this](const QString& typed) { check(typed); });
    pause->restNow();
}

WithdrawnNumberWarning::Read WithdrawnNumberWarning::schoolRead() {
    return [](QString phone) -> QCoro::Task<std::optional<QDateTime>> {
        co_return co_await portal::PortalService().smsWithdrawal(phone);
    };
}

void WithdrawnNumberWarning::retell() {
    // All three must hold: a withdrawal was read, the field still exists, and saving would record
    // permission. Otherwise the line is emptied.
    const bool overrides = m_withdrawnAt && m_phone && m_records(m_phone->text());
    tell(overrides ? portal::withdrawnNumberWarning(*m_withdrawnAt) : QString(), Kind::Warning);
}

QCoro::Task<void> WithdrawnNumberWarning::check(QString typed) {
    if (typed.trimmed().isEmpty())
        co_return;
    const LatestRequest::Ticket ticket = m_reads.next();
    std::optional<QDateTime> withdrawnAt;
    try {
        withdrawnAt = co_await m_read(typed);
    } catch (...) {
        // A number that could not be checked is not passed over in silence.
        if (ticket.isLatest())
            tell(FriendlyError::message(std::current_exception()), Kind::Warning);
        co_return;
    }
    if (!ticket.isLatest())
        co_return;
    // Stored so that retell() can be called again later without another read.
    m_withdrawnAt = withdrawnAt;
    retell();
}

} // namespace velmora::app
