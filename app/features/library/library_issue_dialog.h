#pragma once

#include "app/widgets/dialog_base.h"

#include <QDateTime>
#include <QJsonArray>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

// Lends one copy of a title to a learner or a teacher, due 14 days from now unless another day
// up to 365 days ahead is chosen. Closes once the loan is stored; a refusal leaves it open.
class LibraryIssueDialog : public DialogBase {
    Q_OBJECT
public:
    // titles: the titles that have a copy on the shelf, in the order to offer them.
    LibraryIssueDialog(QWidget* parent, const QJsonArray& titles, const QJsonArray& learners,
                       const QJsonArray& teachers);

private:
    bool forTeacher() const;
    void fillBorrowers();
    void showState();
    QCoro::Task<void> chooseDueDate();
    QCoro::Task<void> issue();

    QJsonArray m_learners;
    QJsonArray m_teachers;
    QDateTime m_opened;
    QDateTime m_due;
    QComboBox* m_book;
    QButtonGroup* m_kind;
    QLabel* m_borrowerCaption;
    QComboBox* m_borrower;
    QLabel* m_dueText;
    QPlainTextEdit* m_notes;
    QPushButton* m_cancel;
    QPushButton* m_issue;
    bool m_issuing = false;
};

} // namespace velmora::app
