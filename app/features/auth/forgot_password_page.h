#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace velmora::app {

// Asks for the account's e-mail and has the backend send a recovery link to it.
class ForgotPasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isSent() const { return m_sent; }
    QString errorText() const;

private:
    QCoro::Task<void> send();
    SubmitFeedback feedback();
    void setBusy(bool busy);

    QStackedWidget* m_states;
    QLineEdit* m_email;
    QLabel* m_error;
    QPushButton* m_send;
    QLabel* m_sentText;
    bool m_busy = false;
    bool m_sent = false;
};

} // namespace velmora::app
