#pragma once

#include "app/shell/app_shell_menu.h"

#include <QJsonObject>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace velmora::app {

// What the navigation shows: the user's role and name, the school and the menu's current entry.
struct ShellNavigationState {
    QString role;
    QString fullName;
    QJsonObject school;
    ShellMenu menu;
    qsizetype current = 0;
};

// The workspace navigation of the sidebar and the drawer: brand header, the user's name, the
// menu with an icon on every entry under its section headers, and "Sign out" at the bottom.
// Moving to another entry only moves the highlight: the list keeps its scroll position and
// scrolls just enough to show the current entry.
class AppShellNavigation : public QWidget {
    Q_OBJECT
public:
    explicit AppShellNavigation(const ShellNavigationState& state, QWidget* parent = nullptr);

    void setCurrent(qsizetype index);
    qsizetype current() const { return m_current; }

signals:
    void routeChosen(const QString& route);
    void signOutRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void revealCurrent();

    ShellMenu m_menu;
    QList<QPushButton*> m_entries;
    QScrollArea* m_scroll = nullptr;
    qsizetype m_current = -1;
};

} // namespace velmora::app
