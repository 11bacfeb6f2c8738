/*
 * Prints, previews and saves documents through dialogs that are awaited as coroutines, so the
 * event loop keeps running while the user decides. The printing paths share one course: set up a
 * printer, let the user choose in the dialog, then either write a PDF file here or paint onto the
 * printer. Saving and printing to a PDF file both end in the same atomic write. A cancelled dialog
 * gives false, while a file that cannot be written throws FormatError.
 */
#include "platform/documents/document_presenter.h"

#include "platform/base/errors.h"
#include "platform/documents/pdf_metadata.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/file_names.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>

namespace velmora::documents {

namespace {

// Shows the print dialog for a printer set to the job and the page format; true when the user
// chose to print. The printer then holds what was chosen in the dialog.
QCoro::Task<bool> askToPrint(QPrinter* printer, QString jobName, QPageLayout format,
                             QWidget* parent) {
    // The print dialog proposes the file a PDF is printed to by this name: one file name, never a
    // path through a "/" in a learner's name.
    printer->setDocName(ui::safeFileName(jobName, QStringLiteral("pdf")));
    // Set before the dialog is created, so that it opens with this format.
    printer->setPageLayout(format);
    // The printer is only borrowed: the callers keep it in their own coroutine frame while they
    // wait. The QPointer becomes null if the dialog is deleted early, for instance with its
    // parent, and the check below then skips deleteLater().
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer, parent);
    ui::fitToWindow(dialog, parent);
    // open() returns at once, so the answer arrives through the finished signal.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

// True when the dialog sent the job to a PDF file rather than to a printer. Such a file is
// written by the presenter itself, as a saved document is, so that it carries the document's
// title, author and creator: a PDF the printer writes has no author.
bool printsToPdfFile(const QPrinter& printer) {
    // Both conditions are needed: the output format alone does not say which file to write.
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The pages paint draws, as a PDF that describes itself by title (see describedPdf).
QByteArray paintedPdf(const QString& title, const DocumentPresenter::PagePainter& paint) {
    return describedPdf(title, [&paint](QPdfWriter& writer) { paint(writer); });
}

} // namespace

QCoro::Task<bool> DialogDocumentPresenter::print(PdfDocument document, QString jobName,
                                                 QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An unnamed job takes the document's title.
    if (jobName.isEmpty())
        jobName = document.title();
    // The document's own size and orientation, with no margins, since its pages are drawn over the
    // full sheet.
    const QPageLayout own(document.pageSetup().pageSize, document.pageSetup().orientation,
                          QMarginsF());
    if (!co_await askToPrint(printer.get(), jobName, own, parent))
        co_return false;
    // Returning here keeps renderOnto from painting the same job through the printer onto the file
    // just written.
    if (printsToPdfFile(*printer)) {
        writeFileAtomically(printer->outputFileName(), document.toPdf());
        co_return true;
    }
    // Full-page mode puts the origin at the corner of the paper and not of the printable area, so
    // the drawing would shift without it.
    printer->setFullPage(true);
    document.renderOnto(*printer);
    co_return true;
}

// The fallback for presenters without a format choice of their own: the layout is made for A4
// portrait before print() is called.
QCoro::Task<bool> DocumentPresenter::printOnChosenFormat(QString jobName, LayoutRequest layout,
                                                         QWidget* parent) {
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    PdfDocument document = layout(a4);
    co_return co_await print(std::move(document), jobName, parent);
}

// Here the dialog comes first and the layout second, because the page format is known only once
// the user has chosen it.
QCoro::Task<bool> DialogDocumentPresenter::printOnChosenFormat(QString jobName,
                                                               LayoutRequest layout,
                                                               QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    if (!co_await askToPrint(printer.get(), jobName, a4, parent))
        co_return false;
    // Only the size and orientation are taken over: for A5 landscape, layout receives A5 landscape
    // with zero margins, whatever margins the dialog held.
    const QPageLayout chosen = printer->pageLayout();
    const PdfDocument document =
        layout(QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF()));
    if (printsToPdfFile(*printer)) {
        writeFileAtomically(printer->outputFileName(), document.toPdf());
        co_return true;
    }
    printer->setFullPage(true);
    document.renderOnto(*printer);
    co_return true;
}

QCoro::Task<void> DialogDocumentPresenter::preview(PdfDocument document, QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(
        QPageLayout(document.pageSetup().pageSize, document.pageSetup().orientation, QMarginsF()));
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer.get(), parent);
    // The preview can ask for painting more than once, for example after the page setup changes,
    // so the handler renders the whole document each time. It may capture document by reference
    // because the coroutine frame keeps it alive while the dialog is open.
    QObject::connect(dialog.data(), &QPrintPreviewDialog::paintRequested, dialog.data(),
                     [&document](QPrinter* target) {
                         target->setFullPage(true);
                         document.renderOnto(*target);
                     });
    ui::fitToWindow(dialog, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

// Drops the title and forwards to save(). DialogDocumentPresenter goes the other way, from save()
// to its own saveTitled(); without that override the two would call each other endlessly.
QCoro::Task<bool> DocumentPresenter::saveTitled(QByteArray bytes, QString suggestedName, QString,
                                                QWidget* parent) {
    co_return co_await save(std::move(bytes), std::move(suggestedName), parent);
}

QCoro::Task<bool> DialogDocumentPresenter::save(QByteArray bytes, QString suggestedName,
                                                QWidget* parent) {
    co_return co_await saveTitled(std::move(bytes), std::move(suggestedName), QString(), parent);
}

QCoro::Task<bool> DialogDocumentPresenter::saveTitled(QByteArray bytes, QString suggestedName,
                                                      QString title, QWidget* parent) {
    // The file filter follows the suffix of the suggested name, and the dialog starts in
    // saveFolder().
    QPointer<QFileDialog> dialog = ui::saveFileDialog(
        parent, {title, suggestedName, {saveFilterFor(suggestedName)}}, saveFolder());
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // A dialog that was destroyed while open counts as cancelled.
    if (!dialog)
        co_return false;
    // Deletion waits for the event loop, and nothing below suspends, so the dialog can still be
    // read for the chosen file.
    dialog->deleteLater();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return false;
    writeFileAtomically(dialog->selectedFiles().constFirst(), bytes);
    co_return true;
}

// A presenter that does not override this prints nothing and reports false.
QCoro::Task<bool> DocumentPresenter::printPages(QString, QString, PagePainter, QWidget*) {
    co_return false;
}

// jobName names the print job and the proposed file, while title goes into the PDF's own
// description. The same painter draws both the PDF file and the paper pages.
QCoro::Task<bool> DialogDocumentPresenter::printPages(QString jobName, QString title,
                                                      PagePainter paint, QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    if (!co_await askToPrint(printer.get(), jobName, a4, parent))
        co_return false;
    if (printsToPdfFile(*printer)) {
        writeFileAtomically(printer->outputFileName(), paintedPdf(title, paint));
        co_return true;
    }
    printer->setFullPage(true);
    paint(*printer);
    co_return true;
}

QString saveFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The standard location is only a path and may not exist on disk, so it is checked before use;
    // the home folder is the fallback.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString saveFilterFor(const QString& fileName) {
    // Lower-cased so that "Report.PDF" matches too. Only the last suffix counts: "a.tar.gz" gives
    // "GZ file (*.gz)", and a name without a suffix gives "All files (*)".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pdf")
        return QStringLiteral("PDF document (*.pdf)");
    if (suffix == u"xlsx")
        return QStringLiteral("Excel workbook (*.xlsx)");
    if (suffix == u"csv")
        return QStringLiteral("CSV file (*.csv)");
    return suffix.isEmpty() ? QStringLiteral("All files (*)")
                            : QStringLiteral("%1 file (*.%2)").arg(suffix.toUpper(), suffix);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and puts it in place at commit(). If opening or writing
    // fails, commit() is not reached, the temporary file is dropped and a file already at path
    // keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FormatError(
            QStringLiteral("The file could not be saved. Choose another folder and try again."));
}

} // namespace velmora::documents
