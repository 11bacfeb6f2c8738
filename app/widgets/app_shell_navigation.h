#pragma once

#include "widgets/app_shell_menu.h"

#include <QJsonObject>
#include <QWidget>

namespace velmora::app {

// What the navigation shows: the user's role and name, the school and the menu's current entry.
struct ShellNavigationState {
    QString role;
    QString fullName;
    QJsonObject school;
    QList<ShellMenuEntry> menu;
    qsizetype current = 0;
};

// The workspace navigation of the sidebar and the drawer: brand header, the user's name, the
// menu under its section headers, and "Sign out" at the bottom.
class AppShellNavigation : public QWidget {
    Q_OBJECT
public:
    explicit AppShellNavigation(const ShellNavigationState& state, QWidget* parent = nullptr);

signals:
    void routeChosen(const QString& route);
    void signOutRequested();
};

} // namespace velmora::app
