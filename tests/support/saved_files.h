#pragma once

#include "platform/documents/document_presenter.h"

#include <QByteArray>
#include <QString>

namespace velmora::test {

// Stands in for the printing facility while it lives and keeps the last file a page saved: its
// bytes, the suggested name and the save dialog's title. Nothing is printed or previewed.
class SavedFiles : public documents::DocumentPresenter {
    Q_OBJECT
public:
    SavedFiles();
    ~SavedFiles() override;

    QByteArray saved;
    QString name;
    QString title;

    QCoro::Task<bool> print(documents::PdfDocument document, QString name,
                            QWidget* parent) override;
    QCoro::Task<void> preview(documents::PdfDocument document, QWidget* parent) override;
    QCoro::Task<bool> save(QByteArray bytes, QString suggestedName, QWidget* parent) override;
    QCoro::Task<bool> saveTitled(QByteArray bytes, QString suggestedName, QString dialogTitle,
                                 QWidget* parent) override;
};

} // namespace velmora::test
