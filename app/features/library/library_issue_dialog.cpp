/*
 * Builds a form for lending a book, keeps its buttons in step with what has been chosen, and sends
 * the loan when the issue button is pressed. The constructor lays out the fields; a change of
 * book, borrower, kind or due date then ends in showState, which derives the due date text and the
 * state of both buttons from the current choices and m_issuing. The ids travel as item data of the
 * two boxes, and issue reads them back into a loan. The two coroutines wait for the date picker
 * and for the store, so the dialog may change or go away while they are suspended.
 */
#include "app/features/library/library_issue_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/library/library_rules.h"
#include "app/core/library/library_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The placeholder is seen only while the index is -1, which showState and issue also read as
// nothing chosen yet.
QComboBox* choice(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setPlaceholderText(QStringLiteral("Choose…"));
    // A long title or name is cut short rather than holding the dialog wider than a phone.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under the policy above, the box asks for room for about 12 characters and an icon, whatever
    // its longest item is.
    box->setMinimumContentsLength(12);
    return box;
}

} // namespace

// m_due is worked out from m_opened, so m_opened must stay declared before it in the class.
// m_opened never changes afterwards, which fixes the latest day on offer even if the dialog stays
// open past midnight.
LibraryIssueDialog::LibraryIssueDialog(QWidget* parent, const QJsonArray& titles,
                                       const QJsonArray& learners, const QJsonArray& teachers)
    : DialogBase(parent, QStringLiteral("Issue library book"))
    , m_learners(learners)
    , m_teachers(teachers)
    , m_opened(Clock::now().toLocalTime())
    , m_due(library::defaultDueDate(m_opened)) {
    setPanelMaxWidth(560);
    m_book = choice(QStringLiteral("Book *"));
    for (const QJsonValue& value : titles) {
        const QJsonObject title = value.toObject();
        m_book->addItem(library::lendableTitleText(title),
                        textOf(title.value(QStringLiteral("id"))));
    }
    // No book is preselected, so the librarian has to pick one before the loan can be issued.
    m_book->setCurrentIndex(-1);

    auto* kinds = new QWidget;
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(4);
    // A button group is exclusive by default: checking one kind unchecks the other, and Student
    // starts checked.
    m_kind = new QButtonGroup(this);
    for (const QString& kind : {QStringLiteral("Student"), QStringLiteral("Teacher")}) {
        QPushButton* segment = theme::button(kind, theme::ButtonStyle::Outlined);
        segment->setCheckable(true);
        segment->setChecked(kind == QLatin1String("Student"));
        m_kind->addButton(segment);
        kindRow->addWidget(segment);
    }
    kindRow->addStretch(1);
    // Refilling blocks the borrower box's signals, so showState has to be called here by hand. A
    // click on either kind empties the borrower choice.
    connect(m_kind, &QButtonGroup::buttonClicked, this, [this] {
        fillBorrowers();
        showState();
    });

    m_borrowerCaption =
        theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Normal, false);
    m_borrowerCaption->setProperty("role", QStringLiteral("fieldLabel"));
    QFont captionFont = m_borrowerCaption->font();
    captionFont.setWeight(QFont::DemiBold);
    m_borrowerCaption->setFont(captionFont);
    m_borrower = choice(QStringLiteral("Borrower *"));
    // Connected only after the titles are in: showState uses m_issue and m_cancel, which are not
    // created until the end of the constructor.
    connect(m_book, &QComboBox::currentIndexChanged, this, [this] { showState(); });
    connect(m_borrower, &QComboBox::currentIndexChanged, this, [this] { showState(); });

    m_dueText = theme::label(QString(), theme::TextRole::BodyStrong, theme::Tone::Normal, false);
    QPushButton* choose = theme::button(QStringLiteral("Choose"), theme::ButtonStyle::Outlined);
    choose->setIcon(
        theme::icon(QStringLiteral("calendar_today"), theme::toneColour(theme::Tone::Accent)));
    connect(choose, &QPushButton::clicked, this, [this] { chooseDueDate(); });
    auto* due = new QWidget;
    auto* dueRow = new QHBoxLayout(due);
    dueRow->setContentsMargins(0, 0, 0, 0);
    dueRow->setSpacing(12);
    dueRow->addWidget(m_dueText, 1);
    dueRow->addWidget(choose);

    m_notes = notesField(QStringLiteral("Notes"), 2);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Book *"), m_book));
    layout->addWidget(kinds);
    auto* borrower = new QVBoxLayout;
    borrower->setSpacing(6);
    borrower->addWidget(m_borrowerCaption);
    borrower->addWidget(m_borrower);
    layout->addLayout(borrower);
    layout->addWidget(captioned(QStringLiteral("Due date"), due));
    layout->addWidget(captioned(QStringLiteral("Notes"), m_notes));
    // A parent window 400 wide gives 352 for the panel and 304 for the form; one 1000 wide gives
    // 560, then 512, which the cap brings down to 380.
    const int width = parent ? std::min(parent->window()->width() - 48, 560) : 560;
    // The panel keeps 24 pixels inside each of its edges.
    setContent(scrollingForm(form, std::min(width - 48, 380)));

    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_issue = addButton(QStringLiteral("Issue book"));
    sendOnPress(m_issue, [this] { return issue(); });
    fillBorrowers();
    showState();
}

// The button's text doubles as its value, so the label made in the constructor and the one
// compared here must change together. With no button checked the answer is false, meaning a
// student.
bool LibraryIssueDialog::forTeacher() const {
    return m_kind->checkedButton() && m_kind->checkedButton()->text() == QLatin1String("Teacher");
}

void LibraryIssueDialog::fillBorrowers() {
    const QString caption =
        forTeacher() ? QStringLiteral("Teacher *") : QStringLiteral("Student *");
    m_borrowerCaption->setText(caption);
    m_borrower->setAccessibleName(caption);
    // Without the blocker, clearing and filling could run showState on a half-filled list, and
    // during construction before it is due. Callers run showState themselves afterwards.
    const QSignalBlocker blocker(m_borrower);
    m_borrower->clear();
    for (const QJsonValue& value : forTeacher() ? m_teachers : m_learners) {
        const QJsonObject row = value.toObject();
        m_borrower->addItem(textOf(row.value(QStringLiteral("full_name"))),
                            textOf(row.value(QStringLiteral("id"))));
    }
    // A borrower of the former kind must not carry over, since issue would file the id under the
    // new kind.
    m_borrower->setCurrentIndex(-1);
}

void LibraryIssueDialog::showState() {
    m_dueText->setText(DateField::shown(m_due.date()));
    m_issue->setText(m_issuing ? QStringLiteral("Issuing…") : QStringLiteral("Issue book"));
    // A book at index 0 with the borrower still at -1 leaves the button disabled; both need an
    // index of 0 or more, and no issue may be running.
    m_issue->setEnabled(!m_issuing && m_book->currentIndex() >= 0 &&
                        m_borrower->currentIndex() >= 0);
    m_cancel->setEnabled(!m_issuing);
}

QCoro::Task<void> LibraryIssueDialog::chooseDueDate() {
    // The dialog can be destroyed while the picker is open, so self is tested before any member is
    // touched again.
    QPointer<LibraryIssueDialog> self(this);
    const QDate latest = library::latestDueDate(m_opened).date();
    const std::optional<QDate> picked =
        co_await DatePicker::pick(this, m_due.date(), Clock::today(), latest);
    // Without a picked day the earlier due date stands.
    if (!self || !picked)
        co_return;
    // Only the day is replaced; the time of day stays that of the default due date, and issue
    // sends the day alone.
    m_due = QDateTime(*picked, m_due.time());
    showState();
}

QCoro::Task<void> LibraryIssueDialog::issue() {
    // The same conditions as for the button, checked again because the current data of both boxes
    // is about to be read as ids.
    if (m_issuing || m_book->currentIndex() < 0 || m_borrower->currentIndex() < 0)
        co_return;
    // Just one of teacherUserId and studentId is filled in, according to the chosen kind; the
    // other keeps its default.
    library::LoanForm loan;
    loan.bookId = m_book->currentData().toString();
    loan.dueDate = m_due.date();
    loan.notes = m_notes->toPlainText();
    (forTeacher() ? loan.teacherUserId : loan.studentId) = m_borrower->currentData().toString();

    // The loan is captured by value, so later edits to the form cannot alter what is sent. The
    // capture lives in the closure and not in the coroutine, so the closure must outlive the task
    // it returns.
    PageAction lend = [loan]() -> QCoro::Task<void> {
        co_await library::LibraryService().issueBook(loan);
    };
    // The first callback locks or unlocks both buttons through m_issuing; the second shows a
    // message and ignores an empty one.
    SubmitFeedback shown{[this](bool busy) {
                             m_issuing = busy;
                             showState();
                         },
                         [this](const QString& sentence) {
                             if (!sentence.isEmpty())
                                 SnackBar::show(this, sentence);
                         }};
    // Nothing follows this wait, so no member is used after the dialog may have closed.
    co_await saveThenClose(std::move(lend), std::move(shown));
}

} // namespace velmora::app
