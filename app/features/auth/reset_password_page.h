#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// Sets the new password after a recovery link; portalSchoolCode is set when the link completes
// a parent or learner portal account, which then signs in afresh on the portal.
class ResetPasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ResetPasswordPage(std::optional<QString> portalSchoolCode, QWidget* parent = nullptr);
    const std::optional<QString>& portalSchoolCode() const { return m_portalSchoolCode; }

    bool isBusy() const { return m_busy; }
    QString errorText() const;

private:
    QCoro::Task<void> update();
    SubmitFeedback feedback();
    void setBusy(bool busy);
    void toggleHidden();

    std::optional<QString> m_portalSchoolCode;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QAction* m_eye;
    QLabel* m_error;
    QPushButton* m_update;
    bool m_busy = false;
    bool m_hidden = true;
};

} // namespace velmora::app
