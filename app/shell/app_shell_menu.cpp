/*
 * Compares routes exactly, front to back; 0 for an empty menu is no valid index.
 */
#include "app/shell/app_shell_menu.h"

namespace velmora::app {

qsizetype currentShellEntry(const ShellMenu& menu, const QString& path) {
    for (qsizetype i = 0; i < menu.size(); ++i) {
        if (menu[i].route == path)
            return i;
    }
    return 0;
}

} // namespace velmora::app
