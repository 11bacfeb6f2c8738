// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

class QPushButton;
class QVBoxLayout;

namespace velmora::app::before {

// The administrator's teaching staff: the teachers with their teaching load, the invitations
// with their state, inviting a teacher by e-mail, deleting a pending invitation, removing a
// teacher, and each teacher's teaching assignments.
class TeachersPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit TeachersPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> invite();
    // Tells of the invitation made and reads the lists again.
    QCoro::Task<void> invited(QString name, QString email, QJsonObject reply);
    QCoro::Task<void> deletePendingInvitation(QJsonObject invitation);
    QCoro::Task<void> removeTeacher(QJsonObject teacher);
    QCoro::Task<void> showAssignments(QJsonObject teacher);
    void rebuild();
    QWidget* invitationRow(const QJsonObject& invitation);

    QString m_name;
    QString m_email;
    QString m_role = QStringLiteral("teacher");
    QJsonArray m_teachers;
    QList<QJsonObject> m_invitations;
    QJsonArray m_assignments;
    QJsonArray m_years;
    QSet<QString> m_deleting;

    QPushButton* m_invite;
    QVBoxLayout* m_teacherPanel;
    QVBoxLayout* m_invitationPanel;
};

} // namespace velmora::app::before
