#pragma once

#include "tests/support/school_fixture.h"

#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace velmora::router {
class Router;
}
namespace velmora::storage {
class SecureStore;
}
namespace velmora::app {
class AccountLookup;
class AppShell;
} // namespace velmora::app

namespace velmora::test {

// A school of its own for one test with an administrator (school.admin) and a teacher.
struct SchoolWithStaff {
    TestSchool school;
    StaffAccount teacher;

    static SchoolWithStaff create(const QString& name = QStringLiteral("Test School"));
};

// An offscreen window that shows pages as the running application does: the route table, the
// access rules, the workspace shell and the input rules, on the process-wide backend client of
// the test backend, which every page's services use.
//
//   const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
//   AppWindow window;
//   window.signInAs(hill.school.admin);
//   ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
//   ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add class")));
class AppWindow {
public:
    // backendUrl: where the process-wide client talks to the test backend; the backend itself
    // when empty (a ForwardingProxy's address puts the network in between).
    explicit AppWindow(int width = 1100, int height = 760, const QUrl& backendUrl = {});
    // The same with the secure store the application keeps its session and drafts in (not
    // owned); an in-memory one when none is given.
    AppWindow(storage::SecureStore* store, int width = 1100, int height = 760,
              const QUrl& backendUrl = {});
    ~AppWindow();

    // Signs the process-wide client in as the account, so pages act as that staff member.
    void signInAs(const StaffAccount& account);
    // Opens location and waits until the router, the shell and the window's layout have settled.
    // Answers the path it landed on, which the access rules may have changed.
    QString open(const QString& location);
    // The page shown now: inside the shell for workspace routes (the platform operator's console
    // on its dashboard).
    QWidget* page() const;
    // The workspace shell, or null outside the workspace.
    app::AppShell* shell() const;
    QString currentPath() const;
    // Resizes the window and waits until its layout has settled at the new size.
    void resize(int width, int height);

    QWidget window;

private:
    std::unique_ptr<app::AccountLookup> m_lookup;
    std::unique_ptr<router::Router> m_router;
};

// What the snack bar in page's window says once it says expected, or what it said last when it
// never did.
QString snackBarSaying(QWidget* page, const QString& expected);

} // namespace velmora::test
