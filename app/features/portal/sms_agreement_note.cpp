/*
 * Looks up the typed number, tells the result in one line and decides when a pressed save may run.
 * An edit clears the last answer and any waiting save; once the typing rests, check() reads the
 * number and stores what came back. saveWhenTold() uses that stored answer, or parks the save
 * until check() has one.
 */
#include "app/features/portal/sms_agreement_note.h"

#include "app/core/common/friendly_error.h"
#include "app/core/portal/portal_service.h"
#include "app/widgets/typing_pause.h"

namespace velmora::app {

SmsAgreementNote::SmsAgreementNote(QLineEdit* phone, Look look, Read read)
    : m_phone(phone)
    , m_look(std::move(look))
    , m_read(std::move(read)) {
    m_pause = new TypingPause(
        phone, this,
        [this] {
            m_reads.invalidate();
            m_settledFor.reset();
            m_decision = {};
            m_failure.reset();
            m_waitingSave = nullptr;
            m_pressedBeforeAnswer = false;
            tellNote();
        },
        [this](const QString& typed) { check(typed); });
    // Reads the number already in the field, without waiting for an edit.
    m_pause->restNow();
}

SmsAgreementNote::Read SmsAgreementNote::schoolRead(std::optional<QString> accessId) {
    return [accessId](QString phone) -> QCoro::Task<portal::SmsNumberDecision> {
        co_return co_await portal::PortalService().smsNumberDecision(phone, accessId);
    };
}

void SmsAgreementNote::retell() {
    m_waitingSave = nullptr;
    m_pressedBeforeAnswer = false;
    tellNote();
}

void SmsAgreementNote::tellNote() {
    if (!m_phone || !m_look(m_phone->text()).applies) {
        tell(QString());
        return;
    }
    // A failed read goes first, since m_decision then holds just its default value.
    if (m_failure) {
        tell(*m_failure, Kind::Warning);
        return;
    }
    const Agreement agreement = m_look(m_phone->text());
    const portal::AgreementNote note =
        portal::agreementNote(m_decision, agreement.ticked, agreement.savingWithdraws);
    tell(note.sentence, note.warns ? Kind::Warning : Kind::Success);
}

bool SmsAgreementNote::settledForText() const {
    return m_phone && m_settledFor == m_phone->text();
}

bool SmsAgreementNote::stopsSave() const {
    return m_failure || m_decision.kind == portal::SmsNumberDecision::Kind::Withdrawn;
}

// Say a ticked number is saved before its read answers: the save is parked and the read starts
// now. If the answer is a withdrawal, the line shows it and this press ends; the next press finds
// the flag cleared and saves. A press made after the answer saves at once, as the line already
// shows it.
void SmsAgreementNote::saveWhenTold(std::function<void()> save) {
    const Agreement agreement = m_phone ? m_look(m_phone->text()) : Agreement{};
    if (!agreement.applies || !agreement.ticked) {
        save();
        return;
    }
    if (!settledForText()) {
        m_waitingSave = std::move(save);
        m_pressedBeforeAnswer = true;
        m_pause->restNow();
        return;
    }
    const bool toldNow = m_pressedBeforeAnswer && stopsSave();
    m_pressedBeforeAnswer = false;
    if (!toldNow)
        save();
}

QCoro::Task<void> SmsAgreementNote::check(QString typed) {
    const LatestRequest::Ticket ticket = m_reads.next();
    portal::SmsNumberDecision decision;
    std::optional<QString> failure;
    if (!typed.trimmed().isEmpty()) {
        try {
            decision = co_await m_read(typed);
        } catch (...) {
            // A number that could not be checked is not passed over in silence.
            failure = FriendlyError::message(std::current_exception());
        }
    }
    // A newer read or an edit has replaced this one, so its answer must not touch the state.
    if (!ticket.isLatest())
        co_return;
    m_settledFor = typed;
    m_decision = decision;
    m_failure = failure;
    tellNote();
    // The member is emptied before the save is passed on, so a parked save runs at most once.
    if (std::function<void()> save = std::exchange(m_waitingSave, nullptr))
        saveWhenTold(std::move(save));
}

} // namespace velmora::app
