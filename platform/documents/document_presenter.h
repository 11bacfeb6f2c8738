#pragma once

#include "platform/documents/pdf_document.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPageLayout>
#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace velmora::documents {

// Hands finished documents to the user: the system print dialog, an on-screen preview, or the
// save dialog under a suggested file name. Screens use this interface so tests can put a fake
// in place of the dialogs.
class DocumentPresenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Lays a document out on a page format (size and orientation).
    using LayoutRequest = std::function<PdfDocument(const QPageLayout& format)>;

    // True when the user sent the document to a printer. A PDF file chosen in the print dialog
    // gets the document's own PDF, as save() would write it.
    virtual QCoro::Task<bool> print(PdfDocument document, QString jobName, QWidget* parent) = 0;
    // The print dialog first; the document is then laid out on the page format chosen in it.
    // True when the user sent it to a printer. Without a dialog of its own, a presenter lays it
    // out on A4 portrait and prints that.
    virtual QCoro::Task<bool> printOnChosenFormat(QString jobName, LayoutRequest layout,
                                                  QWidget* parent);
    virtual QCoro::Task<void> preview(PdfDocument document, QWidget* parent) = 0;
    // True when the user chose a place and the bytes were written there; false on cancel.
    virtual QCoro::Task<bool> save(QByteArray bytes, QString suggestedName, QWidget* parent) = 0;
    // The same under the dialog title given; a presenter without a dialog of its own saves as
    // save() does.
    virtual QCoro::Task<bool> saveTitled(QByteArray bytes, QString suggestedName, QString title,
                                         QWidget* parent);

    // Draws finished pages onto a paged device (a printer), whatever page format it names.
    using PagePainter = std::function<void(QPagedPaintDevice& device)>;
    // The print dialog for a document drawn page by page rather than laid out; the pages are
    // painted onto the printer chosen in it, and a PDF file chosen there carries the title given
    // (see describedPdf). True when the user sent it to a printer. A presenter without a dialog of
    // its own prints nothing and answers false.
    virtual QCoro::Task<bool> printPages(QString jobName, QString title, PagePainter paint,
                                         QWidget* parent);
};

// The real dialogs: QPrintDialog, QPrintPreviewDialog and QFileDialog.
class DialogDocumentPresenter : public DocumentPresenter {
    Q_OBJECT
public:
    using DocumentPresenter::DocumentPresenter;
    QCoro::Task<bool> print(PdfDocument document, QString jobName, QWidget* parent) override;
    QCoro::Task<bool> printOnChosenFormat(QString jobName, LayoutRequest layout,
                                          QWidget* parent) override;
    QCoro::Task<void> preview(PdfDocument document, QWidget* parent) override;
    QCoro::Task<bool> save(QByteArray bytes, QString suggestedName, QWidget* parent) override;
    QCoro::Task<bool> saveTitled(QByteArray bytes, QString suggestedName, QString title,
                                 QWidget* parent) override;
    QCoro::Task<bool> printPages(QString jobName, QString title, PagePainter paint,
                                 QWidget* parent) override;
};

// Where a save dialog starts: the user's Documents folder, or the home folder when there is no
// Documents folder (never the program's working folder).
QString saveFolder();
// The name filter the save dialog offers for a file name, by its extension.
QString saveFilterFor(const QString& fileName);
// Writes bytes to path atomically; throws a FormatError with a sentence for the user on failure.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace velmora::documents
