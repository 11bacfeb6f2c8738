#pragma once

#include <QList>
#include <QString>

namespace velmora::app {

struct ShellMenuEntry {
    QString label;
    QString route;
    bool operator==(const ShellMenuEntry& other) const = default;
};

// The workspace menu of a role, in order; an empty role gets the administrator's menu.
QList<ShellMenuEntry> shellMenuFor(const QString& role);

// The menu section a route belongs to, or an empty text for routes outside every section.
QString shellSectionFor(const QString& route);

// The position of the first entry whose route is path, or 0 when none is.
qsizetype currentShellEntry(const QList<ShellMenuEntry>& menu, const QString& path);

bool isTeacherRole(const QString& role);

} // namespace velmora::app
