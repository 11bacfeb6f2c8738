/*
 * Puts the object into the process-wide plugin registry under the printing name for its own
 * lifetime, and answers saves by keeping the bytes and name in public fields. Both ways of saving
 * end in save, which reports success without opening a dialog.
 */
#include "tests/support/saved_files.h"

#include "platform/host/plugin_registry.h"

namespace velmora::test {

namespace {

QString printingName() {
    return QString::fromLatin1(platform::plugin_names::printing);
}

} // namespace

SavedFiles::SavedFiles() {
    platform::PluginRegistry::instance().registerPlugin(printingName(), this);
}

SavedFiles::~SavedFiles() {
    platform::PluginRegistry::instance().unregisterPlugin(printingName());
}

QCoro::Task<bool> SavedFiles::print(documents::PdfDocument, QString, QWidget*) {
    co_return false;
}

QCoro::Task<void> SavedFiles::preview(documents::PdfDocument, QWidget*) {
    co_return;
}

QCoro::Task<bool> SavedFiles::save(QByteArray bytes, QString suggestedName, QWidget*) {
    saved = bytes;
    name = suggestedName;
    co_return true;
}

QCoro::Task<bool> SavedFiles::saveTitled(QByteArray bytes, QString suggestedName,
                                         QString dialogTitle, QWidget* parent) {
    // Only this path sets the title, so a plain save leaves an earlier one standing.
    title = dialogTitle;
    co_return co_await save(bytes, suggestedName, parent);
}

} // namespace velmora::test
