/*
 * Joins a restarting timer and the field's own end-of-editing signal into one report per text,
 * with a flag that remembers whether the present text was told.
 */
#include "app/widgets/typing_pause.h"

namespace velmora::app {

TypingPause::TypingPause(QLineEdit* field, QObject* owner, std::function<void()> changed,
                         std::function<void(const QString&)> rested)
    : QObject(owner)
    , m_field(field)
    , m_changed(std::move(changed))
    , m_rested(std::move(rested)) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { restNow(); });
    connect(field, &QLineEdit::textChanged, this, [this] {
        m_toldSinceChange = false;
        m_changed();
        // Starting a running timer restarts it, so the pause is counted from the last change.
        m_pause.start();
    });
    connect(field, &QLineEdit::editingFinished, this, [this] { restNow(); });
}

void TypingPause::restNow() {
    m_pause.stop();
    if (m_toldSinceChange || !m_field)
        return;
    // Set before the callback: if that changes the text, textChanged clears the flag again and the
    // new text is still told.
    m_toldSinceChange = true;
    m_rested(m_field->text());
}

} // namespace velmora::app
