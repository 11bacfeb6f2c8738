#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

class QLabel;

namespace velmora::app {

class LongList;

// The administrator's portal accounts: the portal sign-in address to give parents, one card per
// account with its invitations by e-mail and SMS, its SMS contact, its management (status,
// rights, linked learners) and revocation, and the creation of new accounts.
class PortalAccessPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PortalAccessPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> addAccount();
    QCoro::Task<void> manage(QJsonObject account);
    QCoro::Task<void> editSmsContact(QJsonObject account);
    QCoro::Task<void> sendInvitation(QJsonObject account, bool sms);
    QCoro::Task<void> remove(QString accessId);
    void rebuild();
    void build();
    QWidget* accountCard(const QJsonObject& account);

    QList<QJsonObject> m_accounts;
    QList<QJsonObject> m_learners;
    QString m_address;
    QLabel* m_addressText = nullptr;
    LongList* m_accountList = nullptr;
};

} // namespace velmora::app
