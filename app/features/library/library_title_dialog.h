#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora::app {

// Adds a library title (no row) or edits one: title, author, ISBN, total copies, category,
// shelf and recommended Basic level. "Save" stores it and closes the dialog; a refusal leaves
// the dialog open with everything typed.
class LibraryTitleDialog : public DialogBase {
    Q_OBJECT
public:
    LibraryTitleDialog(QWidget* parent, const QJsonObject& row);

private:
    QCoro::Task<void> save();
    void showSaving(bool saving);

    QString m_bookId;
    QLineEdit* m_title;
    QLineEdit* m_author;
    QLineEdit* m_isbn;
    QLineEdit* m_copies;
    QLineEdit* m_category;
    QLineEdit* m_shelf;
    QComboBox* m_level;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace velmora::app
