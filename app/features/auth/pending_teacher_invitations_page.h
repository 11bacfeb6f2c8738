#pragma once

#include "app/widgets/titled_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// For a signed-in account without a staff row that a school has invited: its pending
// invitations, each accepted with the account already signed in, and a way out to sign in with
// another address. A seat that waits for the account's word (made through a link someone else
// could open, before the owner proved the address) comes first, to accept or decline. The server
// decides what may be accepted; the page mirrors what it reports.
class PendingTeacherInvitationsPage : public TitledPage {
    Q_OBJECT
public:
    explicit PendingTeacherInvitationsPage(QWidget* parent = nullptr);

    // The line under an invitation for the condition the server reports.
    static QString stateLine(const QString& state);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> accept(QJsonObject invitation);
    QCoro::Task<void> answerSeat(QJsonObject seat, bool keep);
    QCoro::Task<void> signOut();
    void setLoading(bool loading);
    void showError(const QString& text);
    void showInvitations();
    QWidget* invitationCard(const QJsonObject& invitation);
    QWidget* waitingSeatCard(const QJsonObject& seat);

    QList<QJsonObject> m_invitations;
    bool m_loading = false;
    QProgressBar* m_progress;
    QLabel* m_error;
    QLabel* m_empty;
    QVBoxLayout* m_cards;
    QList<QPushButton*> m_acceptButtons;
    QList<QPushButton*> m_declineButtons;
    QPushButton* m_refresh;
    QPushButton* m_signOut;
};

} // namespace velmora::app
