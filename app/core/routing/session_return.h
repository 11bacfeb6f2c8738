#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

namespace velmora::app {

// The time between the server ending the account's session while it worked and that account
// signing in again over the page in sight (told by SignInAgainOffer). What failed for want of the
// session meanwhile waits for the account's return: a page or a dialog reads again, and a line
// saying that the session ended goes. Another account signing in, or a sign-out, gives the wait
// up: what waited is closed or built anew, and nothing runs.
class SessionReturn : public QObject {
    Q_OBJECT
public:
    static SessionReturn& instance();

    // Whether an ended session waits for its account now.
    bool awaited() const { return m_awaited; }
    // Runs action once, when the account is back, unless context has gone by then.
    void whenBack(QObject* context, std::function<void()> action);

    // The place a move was held at for want of the session (the router's MoveHeld): the last one
    // is taken on the account's return, to go on there.
    void holdMove(const QString& location) { m_heldMove = location; }
    QString takeHeldMove() { return std::exchange(m_heldMove, QString()); }

    void ended();
    void back();
    void givenUp();

private:
    using QObject::QObject;
    void forgetWaiting();

    bool m_awaited = false;
    QString m_heldMove;
    QList<QMetaObject::Connection> m_waiting;

signals:
    void accountBack();
};

} // namespace velmora::app
