#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

namespace velmora::app {

// Tells when the text of a field has come to rest, for work that should follow what is typed
// without running at every key: after a pause in typing, or at once when the user leaves the
// field or presses Return. A text is told once, until the field changes again.
class TypingPause : public QObject {
    Q_OBJECT
public:
    static constexpr int pauseMs = 400;

    // changed runs at every change of the text, before the pause; rested runs with the text once
    // it has rested. Both belong to owner, which the pause ends with.
    TypingPause(QLineEdit* field, QObject* owner, std::function<void()> changed,
                std::function<void(const QString&)> rested);

    // Tells the text the field holds now as rested, as when the field opens already filled.
    void restNow();

private:
    QPointer<QLineEdit> m_field;
    std::function<void()> m_changed;
    std::function<void(const QString&)> m_rested;
    QTimer m_pause;
    bool m_toldSinceChange = false;
};

} // namespace velmora::app
