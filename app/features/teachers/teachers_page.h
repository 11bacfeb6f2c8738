#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

class QPushButton;

namespace velmora::app {

class LongList;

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
    void showTeachers();
    void showInvitations();
    QWidget* teacherCard(const QJsonObject& teacher);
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
    // Each panel: a spinner while loading, its empty text, or its rows in a card.
    QWidget* m_teachersLoading;
    QWidget* m_noTeachers;
    QWidget* m_teacherCard;
    LongList* m_teacherList;
    QWidget* m_invitationsLoading;
    QWidget* m_noInvitations;
    QWidget* m_invitationCard;
    LongList* m_invitationList;
};

} // namespace velmora::app
