#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

namespace velmora::app {

// Shown when the signed-in account could not be checked: its first button retries through
// /dashboard, and "Sign out" leaves for the sign-in page, a way out while the account still cannot
// be checked.
class AccountErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountErrorPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> signOut();
};

} // namespace velmora::app
