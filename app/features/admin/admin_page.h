#pragma once

#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

class QVBoxLayout;

namespace velmora::app {

// The administration hub: entry cards to the school's operational areas, a quick way to create
// an academic year, and the school's years, staff accounts and teacher invitations to review.
class AdminPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit AdminPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> createYear();
    void rebuild();

    QJsonArray m_years;
    QJsonArray m_users;
    QJsonArray m_invitations;
    QVBoxLayout* m_reviews;
};

} // namespace velmora::app
