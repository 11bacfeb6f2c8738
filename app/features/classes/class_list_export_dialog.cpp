/*
 * Runs the class list export as one dialog with two stages, and m_snapshot decides which one
 * shows: empty means options, filled means preview. preview() loads the class through the caller's
 * loader and fills the snapshot and m_rows; editName() adds a correction to m_overrides and
 * prepares the rows again; save() turns the current rows into a file. backToOptions() drops all of
 * that, so the next preview loads the class afresh. m_busy keeps loading and saving from
 * overlapping, and render() must follow a change of state for the widgets to show it.
 */
#include "app/features/classes/class_list_export_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/learners/class_learner_rules.h"
#include "app/core/learners/class_list_export.h"
#include "app/theme/styles.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The second string of each pair becomes the item's data, which is what the dialog reads back
// through currentData(). A label can therefore be reworded without changing what the export
// receives. The first pair is the default, since a combo box selects the first item it is given.
QComboBox* choices(const QList<std::pair<QString, QString>>& items) {
    auto* combo = new QComboBox;
    for (const auto& [shown, value] : items)
        combo->addItem(shown, value);
    return combo;
}

// Asks for the name one learner carries in this export; none when cancelled.
QCoro::Task<std::optional<QString>> askDisplayName(QWidget* parent, learners::ClassListRow row) {
    // The dialog may be destroyed while run() is awaited, for example together with its parent, so
    // it is held through a QPointer that then turns null.
    QPointer<DialogBase> dialog = new DialogBase(parent, QStringLiteral("Name in this export"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(theme::label(QStringLiteral("Recorded name: ") + row.fullName));
    QLineEdit* name = textField(QStringLiteral("Display name"), row.displayName);
    name->setMaxLength(150);
    column->addWidget(captioned(name->accessibleName(), name));
    column->addWidget(
        theme::label(QStringLiteral("This changes the export only. The learner record is kept."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* apply = dialog->addButton(QStringLiteral("Apply"));
    // A blank or whitespace-only name leaves the dialog open, so an accepted result always carries
    // some text.
    QObject::connect(apply, &QPushButton::clicked, dialog, [dialog, name] {
        if (!name->text().trimmed().isEmpty())
            dialog->accept();
    });
    name->setFocus();
    const int result = co_await dialog->run();
    // The dialog test has to come before name is read: the line edit sits inside the dialog and is
    // gone when the dialog is.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return name->text().trimmed();
}

} // namespace

ClassListExportDialog::ClassListExportDialog(QWidget* parent, SnapshotLoader loader,
                                             SignInCheck stillSignedIn)
    : DialogBase(parent, QStringLiteral("Export class list"))
    , m_loader(std::move(loader))
    , m_stillSignedIn(std::move(stillSignedIn)) {
    setDismissible(false);
    setPanelMaxWidth(620);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    m_progress = busyBar(4);
    column->addWidget(m_progress);
    column->addWidget(optionsPanel());
    column->addWidget(previewPanel());
    m_error = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error);
    column->addWidget(m_error);
    setContent(scrollingForm(content, 540, 480));

    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_back = addButton(QStringLiteral("Options"), QStringLiteral("text"));
    m_main = addButton(QStringLiteral("Preview"));
    connect(m_back, &QPushButton::clicked, this, [this] { backToOptions(); });
    // One button serves both stages: the first press loads the preview, and once a snapshot exists
    // the same button exports. The returned tasks can be dropped because a QCoro task starts at
    // once and runs on without its handle; both coroutines turn failures into the error label
    // themselves.
    connect(m_main, &QPushButton::clicked, this, [this] {
        if (m_snapshot)
            save();
        else
            preview();
    });
    // This comes last because render() uses the panels, option widgets and buttons, whose pointers
    // are null until the lines above have created them.
    render();
}

QWidget* ClassListExportDialog::optionsPanel() {
    m_options = new QWidget;
    auto* column = new QVBoxLayout(m_options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_format = choices({{QStringLiteral("Excel (.xlsx)"), QStringLiteral("xlsx")},
                        {QStringLiteral("PDF (.pdf)"), QStringLiteral("pdf")}});
    // The data strings go unchanged to ClassListData::prepare() as the filter, so they have to
    // stay in step with the values it compares against.
    m_filter = choices({{QStringLiteral("All learners"), QStringLiteral("all")},
                        {QStringLiteral("Girls"), QStringLiteral("Female")},
                        {QStringLiteral("Boys"), QStringLiteral("Male")},
                        {QStringLiteral("Gender unspecified"), QStringLiteral("Unspecified")}});
    column->addWidget(captioned(QStringLiteral("File format"), m_format));
    column->addWidget(captioned(QStringLiteral("Learners"), m_filter));
    m_surnameFirst = checkBox(QStringLiteral("Surname first, sorted A-Z"));
    m_surnameFirst->setChecked(true);
    column->addWidget(m_surnameFirst);
    column->addWidget(theme::label(
        QStringLiteral("Surname-first initially moves the last word to the front. Review and "
                       "correct compound surnames in the preview. Original records are not "
                       "changed."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    // Unlike the filter and the surname order, this box is read only in save(), when the rows are
    // split into groups. Ticking it does not alter the preview, which stays one list.
    m_separate = checkBox(QStringLiteral("Separate girls and boys"));
    column->addWidget(m_separate);
    column->addWidget(theme::label(
        QStringLiteral("Separate Excel sheets or PDF sections. Unspecified gender is retained."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    m_datesOfBirth = checkBox(QStringLiteral("Include dates of birth"));
    m_datesOfBirth->setChecked(true);
    column->addWidget(m_datesOfBirth);
    return m_options;
}

QWidget* ClassListExportDialog::previewPanel() {
    m_preview = new QWidget;
    auto* column = new QVBoxLayout(m_preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_previewTitle = theme::label(QString(), theme::TextRole::BodyStrong);
    m_previewCount = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Secondary);
    column->addWidget(m_previewTitle);
    column->addWidget(m_previewCount);
    auto* list = new QWidget;
    m_previewRows = new QVBoxLayout(list);
    m_previewRows->setContentsMargins(0, 0, 0, 0);
    m_previewRows->setSpacing(4);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // The list takes whatever height the dialog has beyond the lines above it.
    scroll->setMinimumHeight(280);
    column->addWidget(scroll, 1);
    return m_preview;
}

// Sets visibility, enabled state and button text purely from m_snapshot, m_busy and the error
// text. It keeps no state of its own, so it can be called again at any point after construction.
void ClassListExportDialog::render() {
    const bool previewing = m_snapshot.has_value();
    m_progress->setVisible(m_busy);
    m_options->setVisible(!previewing);
    m_preview->setVisible(previewing);
    for (QWidget* option : std::initializer_list<QWidget*>{m_format, m_filter, m_surnameFirst,
                                                           m_separate, m_datesOfBirth})
        option->setEnabled(!m_busy);
    m_error->setVisible(!m_error->text().isEmpty());
    m_cancel->setEnabled(!m_busy);
    m_back->setVisible(previewing);
    m_back->setEnabled(!m_busy);
    m_main->setEnabled(!m_busy);
    m_main->setText(m_busy       ? QStringLiteral("Please wait…")
                    : previewing ? QStringLiteral("Export")
                                 : QStringLiteral("Preview"));
    // The edit buttons are looked up on each call because renderRows() replaces them and no list
    // of them is kept. This is also why render() has to run after renderRows(): new buttons would
    // otherwise miss the busy state.
    for (QPushButton* edit : m_preview->findChildren<QPushButton*>())
        edit->setEnabled(!m_busy);
}

// Rebuilds the preview from m_rows. Without a snapshot it stops after clearing, which is how
// backToOptions() empties the list.
void ClassListExportDialog::renderRows() {
    parts::clearLater(m_previewRows);
    if (!m_snapshot)
        return;
    m_previewTitle->setText(m_snapshot->schoolName + QStringLiteral(" / ") + m_snapshot->className +
                            QStringLiteral(" / ") + m_snapshot->academicYearName);
    m_previewCount->setText(QString::number(m_rows.size()) +
                            QStringLiteral(" learners. Review names before exporting."));
    for (const learners::ClassListRow& row : std::as_const(m_rows)) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(row.displayName, theme::TextRole::Body));
        texts->addWidget(theme::label(row.studentCode + QStringLiteral(" / ") + row.gender,
                                      theme::TextRole::Caption, theme::Tone::Secondary));
        layout->addLayout(texts, 1);
        QPushButton* edit = theme::button(QStringLiteral("Edit name"), theme::ButtonStyle::Text);
        // The row is captured by value because prepareRows() replaces m_rows, which would leave a
        // reference to an element dangling.
        sendOnPress(edit, [this, row] { return editName(row); });
        layout->addWidget(edit);
        m_previewRows->addWidget(line);
    }
    m_previewRows->addStretch(1);
}

void ClassListExportDialog::showError(const QString& message) {
    m_error->setText(message);
    render();
}

// Starts again from the snapshot's learners and applies the whole override map, so earlier
// corrections survive a later one. It reads m_snapshot without a test, so the caller must have
// checked that it is filled.
void ClassListExportDialog::prepareRows() {
    m_rows =
        learners::ClassListData::prepare(m_snapshot->learners, m_filter->currentData().toString(),
                                         m_surnameFirst->isChecked(), m_overrides);
    renderRows();
}

// Moves from options to preview. The result is kept in locals until every check has passed, so a
// failed load, an empty selection or too many rows leaves the dialog at the options with a
// message.
QCoro::Task<void> ClassListExportDialog::preview() {
    if (m_busy || m_snapshot)
        co_return;
    QPointer<ClassListExportDialog> self(this);
    m_busy = true;
    m_error->clear();
    render();
    try {
        const learners::ClassListSnapshot snapshot = co_await m_loader();
        if (!self)
            co_return;
        // Checked after the load, because the signed-in user can change while the loader is
        // awaited.
        if (!m_stillSignedIn())
            throw FormatError(QStringLiteral("Please sign in again before exporting."));
        // The options are read only now, but they are still those chosen when the button was
        // pressed: render() disabled them for the time of the load.
        const QList<learners::ClassListRow> rows = learners::ClassListData::prepare(
            snapshot.learners, m_filter->currentData().toString(), m_surnameFirst->isChecked());
        if (rows.isEmpty())
            throw FormatError(QStringLiteral("No learners match this selection."));
        // The limit applies to the rows returned for the chosen filter, not to the number of
        // learners in the snapshot.
        if (rows.size() > learners::class_learners::maxExportRows)
            throw FormatError(QStringLiteral("Export at most 1,000 learners per class."));
        // Filling m_snapshot is what switches the stage; the render() at the end then shows the
        // preview.
        m_snapshot = snapshot;
        m_overrides.clear();
        m_rows = rows;
        renderRows();
    } catch (const std::exception& error) {
        // The loader can also fail after the dialog was destroyed, so members may be touched only
        // while self is set.
        if (self)
            m_error->setText(FriendlyError::message(error));
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
}

// Discards the snapshot together with the corrected names. The option widgets keep their values,
// so only the names have to be corrected again.
void ClassListExportDialog::backToOptions() {
    if (m_busy)
        return;
    m_snapshot.reset();
    m_overrides.clear();
    m_rows.clear();
    m_error->clear();
    renderRows();
    render();
}

// The row is taken by value so that it lives in the coroutine's own frame while the name dialog is
// open, whatever happens to m_rows.
QCoro::Task<void> ClassListExportDialog::editName(learners::ClassListRow row) {
    if (m_busy)
        co_return;
    QPointer<ClassListExportDialog> self(this);
    const std::optional<QString> name = co_await askDisplayName(this, row);
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    // Everything is tested again after the two awaits, since the export dialog may by then be
    // closed, destroyed or back at its options. A correction without a snapshot would have no list
    // to apply to.
    if (!name || !self || !isVisible() || !m_snapshot)
        co_return;
    // Keyed by learner id, so two learners with the same name are corrected separately, and a
    // second edit of one learner replaces the first.
    m_overrides.insert(row.id, *name);
    try {
        prepareRows();
    } catch (const std::exception& error) {
        m_error->setText(FriendlyError::message(error));
    }
    // Needed after an error as well as after success: it shows the error label and sets the state
    // of the rebuilt edit buttons.
    render();
}

QCoro::Task<void> ClassListExportDialog::save() {
    if (m_busy || !m_snapshot)
        co_return;
    QPointer<ClassListExportDialog> self(this);
    m_busy = true;
    m_error->clear();
    render();
    try {
        if (!m_stillSignedIn())
            throw FormatError(QStringLiteral("Please sign in again before exporting."));
        // Groups are made from m_rows, the list shown in the preview, so the file carries the
        // corrected names without loading the class again.
        const learners::ClassListGroups groups =
            learners::ClassListData::groups(m_rows, m_separate->isChecked());
        const learners::ClassListHeading heading{m_snapshot->className, m_snapshot->schoolName,
                                                 m_snapshot->classTeacherName,
                                                 m_snapshot->academicYearName};
        const QString format = m_format->currentData().toString();
        const bool dates = m_datesOfBirth->isChecked();
        // Any format value other than "pdf" produces the Excel file.
        const QByteArray bytes = format == u"pdf"
                                     ? learners::ClassListExport::pdf(heading, groups, dates)
                                     : learners::ClassListExport::excel(heading, groups, dates);
        // Asked once more when the bytes are ready, so that a list built for one user is not
        // offered for saving under another sign-in.
        if (!m_stillSignedIn())
            throw FormatError(QStringLiteral("Your sign-in changed. Reopen the export."));
        const QString name =
            learners::class_learners::exportFileName(m_snapshot->className, format);
        const bool saved = co_await documentPresenter().saveTitled(
            bytes, name, QStringLiteral("Save class list"), this);
        // When nothing was saved, control falls through to the end: the busy state is lifted and
        // the preview stays open with its corrections, ready for another try.
        if (saved && self && isVisible()) {
            accept();
            co_return;
        }
    } catch (const std::exception& error) {
        if (self)
            m_error->setText(FriendlyError::message(error));
    }
    // Covers both ways out of the try block, since the dialog may have gone during the save
    // whether it succeeded or failed.
    if (!self)
        co_return;
    m_busy = false;
    render();
}

} // namespace velmora::app
