#pragma once

#include "app/widgets/dialog_base.h"

class QComboBox;
class QLineEdit;

namespace velmora::app {

// Asks for a new teacher's name, e-mail address and role. "Send invitation" closes it only when
// the name and the address are filled in; otherwise a snack bar says what is missing.
class InviteTeacherDialog : public DialogBase {
    Q_OBJECT
public:
    InviteTeacherDialog(QWidget* parent, const QString& initialName, const QString& initialEmail,
                        const QString& initialRole);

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
