/*
 * Loads the module library, looks up its entry point and calls it with the host; a step that fails
 * fills in the error text and ends the start.
 */
#include "runner/module_loader.h"

#include <QDir>
#include <QLibrary>

namespace velmora::runner {

bool loadAndStartModule(const QString& moduleDir, platform::ModuleHost& host, QString* error) {
    // Kept for the process lifetime: the module's code runs until exit.
    static QLibrary library;
    // The bare name is enough: QLibrary tries the platform's own prefix and suffix, as in
    // libapp.so.
    library.setFileName(QDir(moduleDir).filePath(QStringLiteral("app")));
    if (!library.load()) {
        *error = library.errorString();
        return false;
    }
    auto entry =
        reinterpret_cast<platform::ModuleEntry>(library.resolve(platform::moduleEntryPoint));
    if (!entry) {
        *error = QStringLiteral("The module has no entry point.");
        return false;
    }
    if (entry(&host) != 0) {
        *error = QStringLiteral("The module did not start.");
        return false;
    }
    return true;
}

} // namespace velmora::runner
