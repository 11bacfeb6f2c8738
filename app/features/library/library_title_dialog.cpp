/*
 * Builds the form that adds or edits one library title and stores what it holds. The constructor
 * fills the fields from the row and keeps the row's id. A press on "Save" then runs save, which
 * checks the title and the copy count, copies the fields into a TitleForm and hands the storing to
 * saveThenClose. An empty id is what makes a save create a title instead of updating one.
 */
#include "app/features/library/library_title_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/library/library_rules.h"
#include "app/core/library/library_service.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// An absent value goes through textOf like a stored one. The limit is set after the text, and
// QLineEdit cuts a text that is already longer down to it.
QLineEdit* field(const QString& label, const QJsonObject& row, const char* column, int maxLength) {
    QLineEdit* edit = textField(label, textOf(row.value(QLatin1String(column))));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

LibraryTitleDialog::LibraryTitleDialog(QWidget* parent, const QJsonObject& row)
    : DialogBase(parent, row.isEmpty() ? QStringLiteral("Add library title")
                                       : QStringLiteral("Edit library title"))
    , m_bookId(textOf(row.value(QStringLiteral("id")))) {
    using namespace library;
    setPanelMaxWidth(520);
    m_title = field(QStringLiteral("Title *"), row, "title", maxTitleLength);
    m_author = field(QStringLiteral("Author"), row, "author", maxAuthorLength);
    m_isbn = field(QStringLiteral("ISBN"), row, "isbn", maxIsbnLength);
    // A count of zero or less is shown as 1, so a new title starts with one copy, while a row with
    // 4 copies shows 4.
    const int copies = countOf(row, QStringLiteral("total_copies"));
    m_copies = textField(QStringLiteral("Total copies"), QString::number(copies > 0 ? copies : 1));
    m_copies->setMaxLength(12);
    m_category = field(QStringLiteral("Category"), row, "category", maxCategoryLength);
    m_shelf = field(QStringLiteral("Shelf / location"), row, "shelf", maxShelfLength);
    m_level = new QComboBox;
    m_level->setAccessibleName(QStringLiteral("Recommended Basic level"));
    m_level->addItem(QStringLiteral("All levels"), 0);
    // Each entry carries its level as data, because position and level differ: Basic 5 stands at
    // index 4, after "All levels" and Basic 2 to 4.
    for (int level = 2; level <= 9; ++level)
        m_level->addItem(QStringLiteral("Basic ") + QString::number(level), level);
    const int level = countOf(row, QStringLiteral("level"));
    // findData answers -1 for a level that has no entry, and the lower bound of 0 turns that into
    // "All levels".
    m_level->setCurrentIndex(std::max(0, m_level->findData(level)));

    // A parent window 400 wide gives 352 here and 304 for the scrolling form below; one 1000 wide
    // gives 520 and 360. Without a parent the full 520 is used.
    const int width = parent ? std::min(parent->window()->width() - 48, 520) : 520;
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Title *"), m_title));
    layout->addWidget(captioned(QStringLiteral("Author"), m_author));
    layout->addWidget(fieldPair(captioned(QStringLiteral("ISBN"), m_isbn),
                                captioned(QStringLiteral("Total copies"), m_copies), width, 400));
    layout->addWidget(fieldPair(captioned(QStringLiteral("Category"), m_category),
                                captioned(QStringLiteral("Shelf / location"), m_shelf), width,
                                400));
    layout->addWidget(captioned(QStringLiteral("Recommended Basic level"), m_level));
    // The panel keeps 24 pixels inside each of its edges.
    setContent(scrollingForm(form, std::min(width - 48, 360)));

    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_title->setFocus();
}

// The checks run before anything is sent, and each refusal returns with the fields untouched. A
// second press while a save is running ends at once.
QCoro::Task<void> LibraryTitleDialog::save() {
    if (isSaving())
        co_return;
    if (m_title->text().trimmed().isEmpty()) {
        SnackBar::show(this, QStringLiteral("Book title is required."));
        co_return;
    }
    const std::optional<int> copies = library::parseCopyCount(m_copies->text());
    if (!copies) {
        SnackBar::show(this, QStringLiteral("Enter a valid copy count."));
        co_return;
    }
    library::TitleForm form;
    form.title = m_title->text();
    form.author = m_author->text();
    form.isbn = m_isbn->text();
    form.category = m_category->text();
    form.shelf = m_shelf->text();
    const int level = m_level->currentData().toInt();
    // The entry "All levels" carries 0, which is stored as no level at all.
    form.level = level > 0 ? std::optional<int>(level) : std::nullopt;
    form.totalCopies = *copies;
    const QString bookId = m_bookId;

    // The form and the id are captured by value, so the storing reads no field of the dialog once
    // it has begun.
    PageAction store = [form, bookId]() -> QCoro::Task<void> {
        library::LibraryService service;
        if (bookId.isEmpty())
            co_await service.createBook(form);
        else
            co_await service.updateBook(bookId, form);
    };
    // The first callback locks and unlocks the buttons, the second shows a sentence; an empty
    // sentence brings up no snack bar.
    SubmitFeedback shown{[this](bool busy) { showSaving(busy); },
                         [this](const QString& sentence) {
                             if (!sentence.isEmpty())
                                 SnackBar::show(this, sentence);
                         }};
    co_await saveThenClose(std::move(store), std::move(shown));
}

void LibraryTitleDialog::showSaving(bool saving) {
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

} // namespace velmora::app
