#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace velmora::router {

class Router;
class ShellWidget;

// Shows the router's current page: a top-level page, or a shell frame holding a child page.
class RouterView : public QWidget {
    Q_OBJECT
public:
    explicit RouterView(Router* router);
    Router* router() const { return m_router; }

    void showPage(QWidget* page);
    void showInShell(QWidget* page, ShellWidget* newShell);
    ShellWidget* shell() const { return m_shell; }
    QWidget* page() const { return m_page; }

private:
    void replaceTop(QWidget* top);

    QPointer<Router> m_router;
    QStackedLayout* m_layout;
    QPointer<QWidget> m_top;
    QPointer<ShellWidget> m_shell;
    QPointer<QWidget> m_page;
};

} // namespace velmora::router
