/*
 * Declares a page widget with inputs for an email, a password and its confirmation, an error label
 * for each, and separate boxes for an error and a success text. Submission is a coroutine, and the
 * busy and wide flags can be read from outside but are set only within the class.
 */
#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

// Forward declarations are enough here because the class holds these types only as pointers.
class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// Creates the school administrator's account. The school itself is set up after sign-in.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideLayoutWidth = 900;

    explicit RegisterPage(QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isWideLayout() const { return m_wide; }
    QString errorText() const;
    QString successText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> submit();
    bool validate();
    SubmitFeedback feedback();
    void setBusy(bool busy);
    void setMessages(const QString& error, const QString& success);
    void applyLayout(bool wide);

    // These pointers have no default value, so the constructor must set each one before anything
    // reads it.
    QWidget* m_body;
    QBoxLayout* m_bodyLayout;
    QBoxLayout* m_outerLayout;
    QWidget* m_welcome;
    QWidget* m_banner;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QAction* m_passwordEye;
    QAction* m_confirmationEye;
    QLabel* m_emailError;
    QLabel* m_passwordError;
    QLabel* m_confirmationError;
    QFrame* m_errorBox;
    QLabel* m_errorText;
    QFrame* m_successBox;
    QLabel* m_successText;
    QPushButton* m_create;
    QWidget* m_createRing;
    QPushButton* m_haveAccount;
    QPushButton* m_home;
    QPushButton* m_topSignIn;
    bool m_busy = false;
    bool m_wide = false;
    bool m_showPassword = false;
    bool m_showConfirmation = false;
};

} // namespace velmora::app
