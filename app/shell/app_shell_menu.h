#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace velmora::app {

// One entry of a workspace menu: what it shows and where it leads.
struct ShellMenuEntry {
    QString label;
    QString route;
    QString icon;    // an icon name of the theme
    QString section; // the menu section it belongs to; empty for none
    bool operator==(const ShellMenuEntry& other) const = default;
};
using ShellMenu = QList<ShellMenuEntry>;

// The menu of a role ("" while no profile is loaded); the route table provides it.
using ShellMenuSource = std::function<ShellMenu(const QString& role)>;

// The position of the first entry whose route is path, or 0 when none is.
qsizetype currentShellEntry(const ShellMenu& menu, const QString& path);

} // namespace velmora::app
