/*
 * While an instance lives it is the plugin registered under the printing name, so code that looks
 * printing up there reaches print() below, which writes into the instance's own temporary folder.
 */
#include "tests/support/file_printer.h"

#include "platform/host/plugin_registry.h"

#include <QFile>

namespace velmora::test {

namespace {

QString printingName() {
    return QString::fromLatin1(platform::plugin_names::printing);
}

} // namespace

FilePrinter::FilePrinter() {
    platform::PluginRegistry::instance().registerPlugin(printingName(), this);
}

FilePrinter::~FilePrinter() {
    platform::PluginRegistry::instance().unregisterPlugin(printingName());
}

QString FilePrinter::path() const {
    return m_folder.filePath(QStringLiteral("printed.pdf"));
}

QCoro::Task<bool> FilePrinter::print(documents::PdfDocument document, QString name, QWidget*) {
    // Counted before the file is opened, so a job that then fails and answers false still counts.
    ++jobs;
    jobName = name;
    // Opening for writing empties the file, so a later job replaces the earlier one.
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        co_return false;
    file.write(document.toPdf());
    co_return true;
}

QCoro::Task<void> FilePrinter::preview(documents::PdfDocument, QWidget*) {
    co_return;
}

QCoro::Task<bool> FilePrinter::save(QByteArray, QString, QWidget*) {
    co_return false;
}

} // namespace velmora::test
