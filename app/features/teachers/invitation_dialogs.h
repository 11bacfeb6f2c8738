#pragma once

#include "app/widgets/dialog_base.h"

#include <functional>

class QComboBox;
class QLineEdit;

namespace velmora::app {

// Asks for a new teacher's name, e-mail address and role. "Send invitation" sends it with send
// once the name and the address are filled in (otherwise a snack bar says what is missing), the
// dialog open until the invitation is made.
class InviteTeacherDialog : public DialogBase {
    Q_OBJECT
public:
    using Send = std::function<QCoro::Task<void>(QString name, QString email, QString role)>;

    InviteTeacherDialog(QWidget* parent, const QString& initialName, const QString& initialEmail,
                        const QString& initialRole, Send send);

    QString name() const;
    QString email() const;
    QString role() const;

signals:
    void roleChanged(const QString& role);

private:
    QLineEdit* m_name;
    QLineEdit* m_email;
    QComboBox* m_role;
};

// Tells that an invitation was made and offers its link to copy or open. Only "Done" closes it.
class InvitationCreatedDialog : public DialogBase {
    Q_OBJECT
public:
    InvitationCreatedDialog(QWidget* parent, const QString& name, const QString& email,
                            const QString& link, const QString& message);

private:
    void openLink();

    QString m_link;
};

// "Please enter the teacher name and email address." when either is blank, else empty.
QString missingInvitationFields(const QString& name, const QString& email);

} // namespace velmora::app
