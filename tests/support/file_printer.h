#pragma once

#include "platform/documents/document_presenter.h"

#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

// Stands in for the printing facility while it lives: every document it is asked to print is
// written to one PDF file (read it back with pdfText(path())), and the job is counted and named.
// Nothing is previewed or saved.
class FilePrinter : public documents::DocumentPresenter {
    Q_OBJECT
public:
    FilePrinter();
    ~FilePrinter() override;

    // The file the last printed document was written to.
    QString path() const;

    int jobs = 0;
    QString jobName;

    QCoro::Task<bool> print(documents::PdfDocument document, QString name,
                            QWidget* parent) override;
    QCoro::Task<void> preview(documents::PdfDocument document, QWidget* parent) override;
    QCoro::Task<bool> save(QByteArray bytes, QString suggestedName, QWidget* parent) override;

private:
    QTemporaryDir m_folder;
};

} // namespace velmora::test
