/*
 * Lists the subjects in one card and lets an administrator add, edit, archive, restore or delete
 * them. load() reads the rows and the caller's administrator standing together and stores both,
 * and rebuild() draws the page from the stored state. The loadingChanged signal also runs
 * rebuild(), which swaps the list for the busy panel and back. The edit, toggle and delete
 * coroutines each open a dialog, write through the service and load again after a success, so the
 * list shows what the service returns and not a local change.
 */
#include "app/features/subjects/subjects_page.h"

#include "app/core/common/caller.h"
#include "app/core/school/school_rows.h"
#include "app/core/school/subjects_service.h"
#include "app/features/subjects/subject_editor_dialog.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A missing, non-text or empty name all read as an empty string here, so each gets the fallback
// and a question can still say "Restore this subject?".
QString nameOr(const QJsonObject& row, const QString& fallback) {
    const QString name = row.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? fallback : name;
}

} // namespace

SubjectsPage::SubjectsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_archivedToggle(
          theme::button(QStringLiteral("Show archived"), theme::ButtonStyle::Outlined)) {
    setSubtitle(QStringLiteral("Maintain the school subject library, then assign subjects to "
                               "individual classes."));
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });

    // Under the title, each button the full width when they stack.
    QPushButton* add = theme::button(QStringLiteral("Add subject"));
    m_actions = new AdaptiveRow({add, m_archivedToggle}, breakpoint::row(720),
                                AdaptiveRow::Growth::None, {});
    // Hidden until a reply says that the caller is an administrator; rebuild() then sets the
    // visibility from m_admin.
    m_actions->hide();
    body()->addWidget(m_actions);
    m_list = new QVBoxLayout;
    m_list->setSpacing(12);
    body()->addLayout(m_list);

    sendOnPress(add, [this] { return editSubject(); });
    // The flag flips before load(), which copies it into the read and takes the button's caption
    // from it.
    connect(m_archivedToggle, &QPushButton::clicked, this, [this] {
        m_showArchived = !m_showArchived;
        load();
    });
    // load() stores its reply without drawing it, so the new rows appear through this signal. It
    // is connected before the first load() because a QCoro task starts running as soon as it is
    // called.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { rebuild(); });
    load();
}

QCoro::Task<void> SubjectsPage::load() {
    struct Loaded {
        QJsonArray rows;
        bool admin = false;
    };
    // The read captures the flag and not the page, so it touches no member while it waits. The
    // rows and the administrator flag travel in one value and are stored together, so rebuild()
    // does not combine parts of two replies.
    Read<Loaded> read = [includeArchived = m_showArchived]() -> QCoro::Task<Loaded> {
        school::SubjectsService service;
        Loaded loaded;
        loaded.rows = co_await service.subjects(includeArchived);
        loaded.admin = co_await callerIsAdmin();
        co_return loaded;
    };
    // The toggle reads as the choice at once; the list follows with its reply.
    rebuild();
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_rows = loaded.rows;
        m_admin = loaded.admin;
    });
}

// Throws the old list away and draws everything again from the members. The loading test comes
// before the empty one, so a first load shows the busy panel and not "No subjects found."
void SubjectsPage::rebuild() {
    m_actions->setVisible(m_admin);
    m_archivedToggle->setText(m_showArchived ? QStringLiteral("Hide archived")
                                             : QStringLiteral("Show archived"));
    parts::clear(m_list);
    if (isLoading()) {
        m_list->addWidget(parts::busyPanel());
        return;
    }
    if (m_rows.isEmpty()) {
        m_list->addWidget(parts::messagePanel(QStringLiteral("No subjects found.")));
        return;
    }
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Dividers stand between rows: three subjects get two.
        if (i > 0)
            layout->addWidget(parts::divider());
        layout->addWidget(subjectRow(m_rows[i].toObject()));
    }
    m_list->addWidget(new GlassCard(rows));
}

QWidget* SubjectsPage::subjectRow(const QJsonObject& row) {
    const QString code = row.value(QStringLiteral("code")).toString();
    const bool active = school::school_rows::isActive(row);
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* badge = parts::tag(code);
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(52);
    layout->addWidget(badge);

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(
        theme::label(row.value(QStringLiteral("name")).toString(), theme::TextRole::BodyStrong));
    if (!active)
        title->addWidget(parts::tag(QStringLiteral("Archived")));
    title->addStretch(1);
    details->addLayout(title);
    details->addWidget(theme::label(code + QStringLiteral(" · Coverage: ") +
                                        row.value(QStringLiteral("phase")).toString(),
                                    theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The details take the spare width, which pushes the buttons to the right end of the row.
    layout->addLayout(details, 1);
    // Other staff get the badge, name and coverage without any buttons.
    if (!m_admin)
        return line;

    QToolButton* edit = parts::iconButton(QStringLiteral("edit"), QStringLiteral("Edit subject"));
    QToolButton* toggle = parts::iconButton(
        active ? QStringLiteral("archive") : QStringLiteral("unarchive"),
        active ? QStringLiteral("Archive subject") : QStringLiteral("Restore subject"));
    QToolButton* remove = parts::iconButton(QStringLiteral("delete"),
                                            QStringLiteral("Delete subject"), theme::Tone::Error);
    for (QToolButton* button : {edit, toggle, remove})
        layout->addWidget(button);
    // Each handler holds its own copy of the row, so it still acts on the subject it was drawn for
    // after m_rows is replaced.
    sendOnPress(edit, [this, row] { return editSubject(row); });
    sendOnPress(toggle, [this, row] { return toggleSubject(row); });
    sendOnPress(remove, [this, row] { return deleteSubject(row); });
    return line;
}

// Serves both adding and editing: the default empty row has no id, which makes the write add a
// subject. The row is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<void> SubjectsPage::editSubject(QJsonObject row) {
    if (!m_admin)
        co_return;
    QPointer<SubjectsPage> self(this);
    const QString id = school::school_rows::text(row, QStringLiteral("id"));
    SubjectEditorDialog::Save write = [id](SubjectFields fields) -> QCoro::Task<void> {
        school::SubjectsService service;
        // The two calls take their values in different orders, code first in both, with the id
        // second in an update. All of them are strings, so a swap would be easy to miss.
        if (id.isEmpty())
            co_await service.addSubject(fields.code, fields.name, fields.phase);
        else
            co_await service.updateSubject(fields.code, id, fields.name, fields.phase);
    };
    auto* dialog = new SubjectEditorDialog(this, row, std::move(write));
    // The page can be destroyed while the dialog is open. The pointer is then null, and load() is
    // not called on a page that is gone.
    if (co_await dialog->run() == QDialog::Accepted && self)
        co_await load();
}

QCoro::Task<void> SubjectsPage::toggleSubject(QJsonObject row) {
    if (!m_admin)
        co_return;
    // The state is read once, before the question, so the write matches what was asked even if the
    // list reloads meanwhile: an active subject asks "Archive" and then sends false.
    const bool active = school::school_rows::isActive(row);
    const QString verb = active ? QStringLiteral("Archive") : QStringLiteral("Restore");
    const QString name = nameOr(row, QStringLiteral("this subject"));
    const QString question = active ? QStringLiteral("Archive ") + name +
                                          QStringLiteral("? Historical results remain "
                                                         "available.")
                                    : QStringLiteral("Restore ") + name + QStringLiteral("?");
    const QString title = verb + QStringLiteral(" subject?");
    QPointer<SubjectsPage> self(this);
    // The answer is awaited first and the page tested second, because the test means something
    // only after the wait.
    if (!co_await DialogBase::ask(this, title, question, verb, DialogBase::Question::Storing) ||
        !self)
        co_return;
    const QString id = school::school_rows::text(row, QStringLiteral("id"));
    PageAction write = [id, active]() -> QCoro::Task<void> {
        co_await school::SubjectsService().setSubjectActive(id, !active);
    };
    co_await change(std::move(write));
}

// Takes the same path as toggleSubject(): ask, test that the page is still there, then write and
// reload through change(). The question warns that this step cannot be undone.
QCoro::Task<void> SubjectsPage::deleteSubject(QJsonObject row) {
    if (!m_admin)
        co_return;
    const QString question = QStringLiteral("Are you sure you want to permanently delete ") +
                             nameOr(row, QStringLiteral("this subject")) +
                             QStringLiteral("?\n\nThis action cannot be undone.");
    const QString title = QStringLiteral("Delete subject?");
    const QString confirm = QStringLiteral("Delete");
    QPointer<SubjectsPage> self(this);
    if (!co_await DialogBase::ask(this, title, question, confirm) || !self)
        co_return;
    const QString id = school::school_rows::text(row, QStringLiteral("id"));
    PageAction write = [id]() -> QCoro::Task<void> {
        co_await school::SubjectsService().deleteSubject(id);
    };
    co_await change(std::move(write));
}

QCoro::Task<void> SubjectsPage::change(PageAction write) {
    if (co_await submitAction(std::move(write)))
        co_await load();
}

} // namespace velmora::app
