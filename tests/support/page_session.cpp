/*
 * Runs the application's router, shell and input rules in a test window on the process-wide
 * backend client. The constructor connects them in order of need: the client, the rules, the
 * account lookup that asks the client, the router that asks the lookup, and last the window
 * showing the router's view. A test then signs in and opens locations; opening waits for
 * navigation, the shell and the layout in turn before it answers the path reached. Since the
 * client is shared by the process, signing in is not confined to one window.
 */
#include "tests/support/page_session.h"

#include "app/app_router.h"
#include "app/core/routing/backend_account_lookup.h"
#include "app/shell/app_shell.h"
#include "app/widgets/field_text_rule.h"
#include "app/widgets/input_rules.h"
#include "app/widgets/plain_text_rule.h"
#include "app/widgets/scroll_area_stops.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/window_close_question.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/router/router.h"
#include "tests/support/backend_session.h"
#include "tests/support/layout_settles.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {

SchoolWithStaff SchoolWithStaff::create(const QString& name) {
    // The teacher starts out empty because addStaff needs a school that exists already.
    SchoolWithStaff made{TestSchool::create(name), {}};
    made.teacher = made.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi Boateng"));
    return made;
}

AppWindow::AppWindow(int width, int height, const QUrl& backendUrl)
    : AppWindow(nullptr, width, height, backendUrl) {}

AppWindow::AppWindow(storage::SecureStore* store, int width, int height, const QUrl& backendUrl) {
    // With an address given, the client talks to that address but still carries the test backend's
    // publishable key, so whatever listens there has to lead to the same backend.
    backend::BackendClient& client =
        backendUrl.isEmpty() ? useTestBackend(store)
                             : useBackendAt(backendUrl, TestBackend::get().publishableKey, store);
    // The rules the application installs as it starts.
    app::InputRules::install(*qApp);
    app::PlainTextRule::install(*qApp);
    app::FieldTextRule::install(*qApp);
    app::ScrollAreaStops::install(*qApp);
    app::WindowCloseQuestion::install(*qApp);
    m_lookup = std::make_unique<app::BackendAccountLookup>(&client);
    m_router = app::createAppRouter(true, m_lookup.get());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes it a child of window, so its widgets become visible once
    // the window is shown. The page helpers depend on that, as they skip what is not visible.
    layout->addWidget(m_router->view());
    window.resize(width, height);
    window.show();
}

AppWindow::~AppWindow() {
    // The router's pages go before the lookup they may ask.
    m_router.reset();
}

void AppWindow::signInAs(const StaffAccount& account) {
    runTask(backend::BackendClient::instance().auth().signInWithPassword(account.email,
                                                                         account.password));
}

QString AppWindow::open(const QString& location) {
    // The router is started once, by the first call; later calls just move on to the new location.
    if (!m_router->hasStarted())
        m_router->start();
    m_router->go(location);
    // A wait that runs out is recorded as a test failure but does not leave the method, so the
    // path is still answered. The shell is looked up after navigation has ended, because the
    // location may have brought it in or taken it away; outside the workspace there is none to
    // wait for.
    EXPECT_TRUE(waitUntil([&] { return !m_router->isNavigating(); }, std::chrono::seconds(15)))
        << location.toStdString();
    if (app::AppShell* frame = shell()) {
        EXPECT_TRUE(waitUntil([frame] { return !frame->isLoading(); }, std::chrono::seconds(15)));
    }
    // Pages and the shell draw on a later turn of the event loop.
    EXPECT_TRUE(layoutSettles(&window)) << location.toStdString();
    return currentPath();
}

app::AppShell* AppWindow::shell() const {
    return m_router->view()->findChild<app::AppShell*>();
}

QWidget* AppWindow::page() const {
    if (app::AppShell* frame = shell())
        return frame->shownPage();
    return m_router->view();
}

QString AppWindow::currentPath() const {
    return m_router->currentLocation().path;
}

void AppWindow::resize(int width, int height) {
    window.resize(width, height);
    // The shell and the page arrange themselves for the new width over several turns.
    EXPECT_TRUE(layoutSettles(&window)) << width << " x " << height;
}

QString snackBarSaying(QWidget* page, const QString& expected) {
    QString said;
    waitUntil([&] {
        // The bar is fetched again on each try, as a newer message may come in another bar. When
        // no bar shows, said is emptied, so after a timeout the answer is what the last try saw.
        const app::SnackBar* bar = app::SnackBar::current(page);
        said = bar ? bar->message() : QString();
        return said == expected;
    });
    return said;
}

} // namespace velmora::test
