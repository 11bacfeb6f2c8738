/*
 * Shows the school's classes as searchable, paged cards, with setup, editing, archiving, deleting
 * and assignments for administrators. load() reads classes, subjects, subject counts and the
 * caller's role together and stores them in one go; rebuild() remakes the banner, counters and
 * list from those members. Searching and paging redraw the stored rows without a new read, while
 * the archived toggle and changes to what the cards show call load() again. The actions are
 * coroutines that take their row by value and test a QPointer to the page after waiting on a
 * dialog, since the page may be gone by then.
 */
#include "app/features/classes/classes_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/routing/paths.h"
#include "app/core/routing/session_return.h"
#include "app/core/school/class_list_rules.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/school_rows.h"
#include "app/core/school/subjects_service.h"
#include "app/core/staff/teachers_service.h"
#include "app/features/classes/class_editor_dialog.h"
#include "app/features/classes/class_subjects_dialog.h"
#include "app/features/classes/class_teacher_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"
#include "platform/router/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QString nameOf(const QJsonObject& row) {
    return row.value(QStringLiteral("name")).toString();
}

QString idOf(const QJsonObject& row) {
    return school::school_rows::text(row, QStringLiteral("id"));
}

QWidget* metricCard(const QString& iconName, int number, const QString& caption) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 26));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(theme::label(QString::number(number), theme::TextRole::Headline));
    text->addWidget(theme::label(caption, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(text, 1);
    return new GlassCard(content);
}

// The class sentences that reach the user as the school service words them.
bool isClassSentence(const QString& sentence) {
    // The first three are matched by their beginning because the sentence may go on after it; the
    // last two must match in full. A sentence the service words differently falls through to the
    // general FriendlyError text.
    return sentence.startsWith(QLatin1String("A class named")) ||
           sentence.startsWith(QLatin1String("Another class named")) ||
           sentence.startsWith(QLatin1String("This class already has enrolments")) ||
           sentence == QLatin1String("Class name is required.") ||
           sentence == QLatin1String("Basic level must be between Basic 2 and Basic 9.");
}

// A failure in the user's words: the class sentences of the school service as they stand.
QString wording(const std::exception& error) {
    // dynamic_cast on a pointer gives null for other exception types; the sentence is then empty,
    // matches nothing above and FriendlyError words the failure.
    const auto* failure = dynamic_cast<const VelmoraError*>(&error);
    const QString sentence = failure ? failure->message().trimmed() : QString();
    return isClassSentence(sentence) ? sentence : FriendlyError::message(error);
}

} // namespace

// Builds the parts that stay for the page's life: header buttons, search card and two empty
// layouts. rebuild() and rebuildList() empty and refill those layouts, so the search box itself is
// not remade and keeps its text through a redraw.
ClassesPage::ClassesPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_add(theme::button(QStringLiteral("Add class")))
    , m_search(new QLineEdit)
    , m_archivedToggle(theme::button(QStringLiteral("Show archived"), theme::ButtonStyle::Outlined))
    , m_top(new QVBoxLayout)
    , m_list(new QVBoxLayout) {
    setSubtitle(QStringLiteral("Build the class ladder first, then control the subjects available "
                               "to each class."));
    setActionsBesideFrom(breakpoint::row(800));
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar, wording);
    setReload([this] { load(); });

    m_add->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    m_add->hide();
    QPushButton* catalogue =
        theme::button(QStringLiteral("Subject catalogue"), theme::ButtonStyle::Outlined);
    catalogue->setIcon(
        theme::icon(QStringLiteral("menu_book"), theme::toneColour(theme::Tone::Accent)));
    addAction(m_add);
    addAction(catalogue);

    m_top->setSpacing(14);
    body()->addLayout(m_top);

    m_search->setPlaceholderText(QStringLiteral("Search class name or Basic level"));
    m_search->setAccessibleName(QStringLiteral("Search class name or Basic level"));
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    body()->addWidget(
        new GlassCard(new AdaptiveRow({m_search, m_archivedToggle}, breakpoint::row(650))));

    m_list->setSpacing(12);
    body()->addLayout(m_list);

    sendOnPress(m_add, [this] { return editClass(); });
    // The router pointer is tested first, so a page for which none is found ignores the press.
    connect(catalogue, &QPushButton::clicked, this, [this] {
        if (router::Router* router = router::Router::of(this))
            router->go(paths::subjects);
    });
    // The filter works on rows already loaded. Going back to page 0 matters because a shorter
    // result may not reach the page that was open.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_page = 0;
        rebuildList();
    });
    // Needs a new read, because the service is told whether to include archived classes.
    connect(m_archivedToggle, &QPushButton::clicked, this, [this] {
        m_showArchived = !m_showArchived;
        m_page = 0;
        load();
    });
    // Connected before the first load() so that the loading changes of that load redraw the page
    // too.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { rebuild(); });
    load();
}

QCoro::Task<void> ClassesPage::load() {
    // Carries one load's results together, so the page's members change in a single step rather
    // than holding a mix of two loads.
    struct Loaded {
        QJsonArray rows;
        QJsonArray subjects;
        QMap<QString, int> subjectCounts;
        bool admin = false;
    };
    // The choice is copied at the time of the call, so the read uses it even if m_showArchived
    // changes later.
    Read<Loaded> read = [includeArchived = m_showArchived]() -> QCoro::Task<Loaded> {
        school::ClassesService service;
        QCoro::Task<QJsonArray> classes = service.classes(includeArchived);
        QCoro::Task<QJsonArray> subjects = school::SubjectsService().subjects();
        QCoro::Task<QMap<QString, int>> counts = service.classSubjectCounts();
        QCoro::Task<bool> admin = callerIsAdmin();
        // The four reads run at once; each is awaited in turn.
        Loaded loaded;
        // An exception from one of the four ends the read before a Loaded is returned, so no part
        // of it reaches the members.
        loaded.rows = co_await std::move(classes);
        loaded.subjects = co_await std::move(subjects);
        loaded.subjectCounts = co_await std::move(counts);
        loaded.admin = co_await std::move(admin);
        co_return loaded;
    };
    // The toggle reads as the choice at once; the list follows with its reply.
    rebuild();
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_rows = loaded.rows;
        m_subjects = loaded.subjects;
        m_subjectCounts = loaded.subjectCounts;
        m_admin = loaded.admin;
        // After a delete or an archive the list can have fewer pages. With 2 pages left, page
        // index 2 moves to 1, the last one; with none it goes to 0.
        const int pages = school::class_list::pageCount(
            static_cast<int>(school::class_list::filtered(m_rows, m_search->text()).size()));
        if (pages == 0)
            m_page = 0;
        else if (m_page >= pages)
            m_page = pages - 1;
    });
}

// Redraws everything that depends on the loaded data or the flags. It runs at the start of load(),
// on loading changes and around the setup run, so it must cope with data that has not arrived yet.
void ClassesPage::rebuild() {
    m_add->setVisible(m_admin);
    m_archivedToggle->setText(m_showArchived ? QStringLiteral("Hide archived")
                                             : QStringLiteral("Show archived"));
    m_archivedToggle->setEnabled(!isLoading());
    parts::clear(m_top);
    if (m_admin)
        m_top->addWidget(setupBanner());
    // Left out during a load, so counts from the previous one are not shown as current.
    if (!isLoading())
        m_top->addWidget(counters());
    rebuildList();
}

QWidget* ClassesPage::setupBanner() {
    auto* text = new QWidget;
    auto* textLayout = new QHBoxLayout(text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(14);
    textLayout->addWidget(theme::iconLabel(QStringLiteral("auto_awesome"),
                                           theme::toneColour(theme::Tone::Accent), 28),
                          0, Qt::AlignTop);
    textLayout->addWidget(
        parts::heading(QStringLiteral("Set up the Velmora academic structure"),
                       QStringLiteral("Creates only missing Basic 2–9 classes, the school subject "
                                      "catalogue and standard class-subject links. Existing "
                                      "custom data is kept."),
                       theme::TextRole::Subtitle),
        1);
    QPushButton* run = theme::button(m_settingUp ? QStringLiteral("Setting up…")
                                                 : QStringLiteral("Set up Basic 2–9"));
    // The button is made afresh on each rebuild(), so m_settingUp has to carry the running state,
    // and a change of the flag shows once rebuild() is called.
    run->setEnabled(!m_settingUp);
    if (!m_settingUp)
        run->setIcon(
            theme::icon(QStringLiteral("playlist_add"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(run, [this] { return setupStandardStructure(); });
    return new GlassCard(new AdaptiveRow({text, run}, breakpoint::row(760)));
}

QWidget* ClassesPage::counters() {
    int active = 0;
    // m_rows holds archived classes too when they are being shown, so each row is tested instead
    // of taking the array's size.
    for (const QJsonValue& row : m_rows)
        active += school::school_rows::isActive(row.toObject()) ? 1 : 0;
    int withSubjects = 0;
    // Iterating the QMap gives its values. Counts of 5, 0 and 2 make 2 classes with subjects.
    for (const int count : m_subjectCounts)
        withSubjects += count > 0 ? 1 : 0;
    return new AdaptiveRow(
        {metricCard(QStringLiteral("class"), active, QStringLiteral("Active classes")),
         metricCard(QStringLiteral("menu_book"), static_cast<int>(m_subjects.size()),
                    QStringLiteral("Subjects in school")),
         metricCard(QStringLiteral("fact_check"), withSubjects,
                    QStringLiteral("Classes with subjects"))},
        breakpoint::row(760), AdaptiveRow::Growth::Equal, {});
}

// Fills the list with one of three things: a busy panel during a load, a message when no row is
// left, or a page of cards between two pagination bars. It reads no data from the service, so
// handlers can call it directly after changing m_page or the search text.
void ClassesPage::rebuildList() {
    parts::clear(m_list);
    if (isLoading()) {
        m_list->addWidget(parts::busyPanel());
        return;
    }
    const QList<QJsonObject> rows = school::class_list::filtered(m_rows, m_search->text());
    if (rows.isEmpty()) {
        m_list->addWidget(
            parts::messagePanel(m_search->text().trimmed().isEmpty()
                                    ? QStringLiteral("No classes are available yet.")
                                    : QStringLiteral("No classes match your search.")));
        return;
    }
    const int total = static_cast<int>(rows.size());
    const int pages = school::class_list::pageCount(total);
    // The empty list has returned above, so there is at least one page and clamp() gets a valid
    // range, which it needs.
    m_page = std::clamp(m_page, 0, pages - 1);
    m_list->addWidget(pagination(total));
    // Pages count from 0: page 2 starts at row 2 × pageSize. On a short last page mid() returns
    // just the rows that are left.
    for (const QJsonObject& row :
         rows.mid(m_page * school::class_list::pageSize, school::class_list::pageSize))
        m_list->addWidget(classCard(row));
    m_list->addWidget(pagination(total));
}

QWidget* ClassesPage::pagination(int total) {
    const int pages = school::class_list::pageCount(total);
    if (pages <= 1) {
        QLabel* count = theme::label(school::class_list::countLine(total),
                                     theme::TextRole::BodySmall, theme::Tone::Secondary);
        count->setAlignment(Qt::AlignRight);
        return count;
    }
    QLabel* showing = theme::label(school::class_list::showingLine(m_page, total),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary);
    QToolButton* previous =
        parts::iconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous page"));
    QToolButton* next =
        parts::iconButton(QStringLiteral("chevron_right"), QStringLiteral("Next page"));
    previous->setEnabled(m_page > 0);
    // m_page counts from 0 and the label from 1. With 3 pages and m_page at 2, 2 + 1 is not below
    // 3, so Next is disabled and the label reads "3 / 3".
    next->setEnabled(m_page + 1 < pages);
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previous);
    layout->addWidget(theme::label(QStringLiteral("%1 / %2").arg(m_page + 1).arg(pages),
                                   theme::TextRole::BodySmall, theme::Tone::Normal, false));
    layout->addWidget(next);
    // The handlers reckon from the page these buttons were made for, not from the current m_page.
    // A second click on the same Next button at page 0 gives 1 again instead of skipping to 2.
    const int shown = m_page;
    connect(previous, &QToolButton::clicked, this, [this, shown] {
        m_page = shown - 1;
        rebuildList();
    });
    connect(next, &QToolButton::clicked, this, [this, shown] {
        m_page = shown + 1;
        rebuildList();
    });
    return new AdaptiveRow({showing, controls}, breakpoint::row(520), AdaptiveRow::Growth::Leading,
                           Qt::AlignRight);
}

QWidget* ClassesPage::classCard(const QJsonObject& row) {
    const int level = school::class_list::levelOf(row);
    const bool active = school::school_rows::isActive(row);
    auto* details = new QWidget;
    auto* detailLayout = new QHBoxLayout(details);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(14);
    QLabel* tile =
        theme::label(QString::number(level), theme::TextRole::Title, theme::Tone::OnAccent, false);
    theme::setSurface(tile, theme::Surface::BrandBadge);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(48, 48);
    detailLayout->addWidget(tile);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    // A long name takes the line's room and wraps only beyond it: on a phone's width it would
    // otherwise push the page past the window.
    title->addWidget(theme::label(nameOf(row), theme::TextRole::BodyStrong), 1);
    if (!active)
        title->addWidget(parts::tag(QStringLiteral("Archived")));
    text->addLayout(title);
    // value() gives 0 for a class with no entry in the counts.
    text->addWidget(
        theme::label(school::class_list::detailLine(level, m_subjectCounts.value(idOf(row))),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    detailLayout->addLayout(text, 1);
    if (!m_admin)
        return new GlassCard(details);

    QPushButton* subjects = theme::button(QStringLiteral("Subjects"), theme::ButtonStyle::Text);
    QToolButton* edit = parts::iconButton(QStringLiteral("edit"), QStringLiteral("Edit class"));
    QPushButton* teacher = theme::button(QStringLiteral("Class teacher"), theme::ButtonStyle::Text);
    QToolButton* toggle = parts::iconButton(
        active ? QStringLiteral("archive") : QStringLiteral("unarchive"),
        active ? QStringLiteral("Archive class") : QStringLiteral("Restore class"));
    QToolButton* remove = parts::iconButton(QStringLiteral("delete"),
                                            QStringLiteral("Delete class"), theme::Tone::Error);
    // An archived class keeps Edit, Restore and Delete; its subjects and teacher open again once
    // it is restored.
    subjects->setEnabled(active);
    teacher->setEnabled(active);
    auto* actions = new QWidget;
    auto* actionLayout = new QHBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(4);
    actionLayout->addWidget(subjects);
    actionLayout->addWidget(edit);
    actionLayout->addWidget(teacher);
    actionLayout->addWidget(toggle);
    actionLayout->addWidget(remove);
    // Each handler keeps its own copy of the row, as a later load replaces m_rows while a dialog
    // may still be open.
    sendOnPress(subjects, [this, row] { return manageSubjects(row); });
    sendOnPress(edit, [this, row] { return editClass(row); });
    sendOnPress(teacher, [this, row] { return assignClassTeacher(row); });
    sendOnPress(toggle, [this, row] { return toggleClass(row); });
    sendOnPress(remove, [this, row] { return deleteClass(row); });
    return new GlassCard(new AdaptiveRow({details, actions}, breakpoint::row(720),
                                         AdaptiveRow::Growth::Leading, Qt::AlignRight));
}

// Adds a class when the row has no id and updates the given one otherwise. The dialog is handed
// the write as a function, and this method reloads once run() reports Accepted.
QCoro::Task<void> ClassesPage::editClass(QJsonObject row) {
    // The card buttons are already left out for others. This test, repeated at the top of each
    // action, also covers a role that a later load has changed.
    if (!m_admin)
        co_return;
    QPointer<ClassesPage> self(this);
    const QString id = idOf(row);
    // Captures the id alone, so the write itself needs nothing from the page.
    ClassEditorDialog::Save write = [id](QString name, int level) -> QCoro::Task<void> {
        school::ClassesService service;
        if (id.isEmpty())
            co_await service.addClass(level, name);
        else
            co_await service.updateClass(id, level, name);
    };
    auto* dialog = new ClassEditorDialog(this, row, std::move(write));
    // run() is awaited before self is tested, since the page can go while the dialog is open. The
    // same order is used after each question below.
    if (co_await dialog->run() != QDialog::Accepted || !self)
        co_return;
    SnackBar::show(this, id.isEmpty() ? QStringLiteral("Class added.")
                                      : QStringLiteral("Class updated."));
    co_await load();
}

QCoro::Task<void> ClassesPage::toggleClass(QJsonObject row) {
    if (!m_admin)
        co_return;
    // Fixed from the row as it was when pressed, so question, write and message agree: an active
    // class asks to archive, writes false through !active and reports archived.
    const bool active = school::school_rows::isActive(row);
    const QString verb = active ? QStringLiteral("Archive") : QStringLiteral("Restore");
    const QString name = nameOf(row).isEmpty() ? QStringLiteral("this class") : nameOf(row);
    const QString question =
        active ? QStringLiteral("Archive ") + name +
                     QStringLiteral("? Historical enrolments and results will remain available.")
               : QStringLiteral("Restore ") + name + QStringLiteral("?");
    const QString title = verb + QStringLiteral(" class?");
    QPointer<ClassesPage> self(this);
    if (!co_await DialogBase::ask(this, title, question, verb, DialogBase::Question::Storing) ||
        !self)
        co_return;
    const QString id = idOf(row);
    PageAction write = [id, active]() -> QCoro::Task<void> {
        co_await school::ClassesService().setClassActive(id, !active);
    };
    // A false result stops here, so success is not announced and the list is not read again.
    if (!co_await submitAction(std::move(write)))
        co_return;
    SnackBar::show(this,
                   active ? QStringLiteral("Class archived.") : QStringLiteral("Class restored."));
    co_await load();
}

// Works in stages: it reads what uses the class and, if something does, offers archiving in place
// of deletion; otherwise it asks, deletes and reloads.
QCoro::Task<void> ClassesPage::deleteClass(QJsonObject row) {
    if (!m_admin)
        co_return;
    QPointer<ClassesPage> self(this);
    const QString id = idOf(row);
    QMap<QString, int> usage;
    // usage is filled by reference. It lives in this coroutine's frame, which waits for the read
    // before using it.
    PageAction read = [id, &usage]() -> QCoro::Task<void> {
        usage = co_await school::ClassesService().classUsage(id);
    };
    if (!co_await submitAction(std::move(read)))
        co_return;
    if (school::class_list::inUse(usage)) {
        const bool archive =
            co_await DialogBase::ask(this, QStringLiteral("Class cannot be deleted"),
                                     school::class_list::inUseExplanation(nameOf(row), usage),
                                     QStringLiteral("Archive class"),
                                     DialogBase::Question::Ordinary, QStringLiteral("Close"));
        // toggleClass() asks its own question, so the user confirms twice on this path.
        if (archive && self)
            co_await toggleClass(row);
        co_return;
    }
    const QString title = QStringLiteral("Delete class permanently?");
    const QString question = school::class_list::deleteQuestion(
        nameOf(row), usage.value(QStringLiteral("class_subjects")));
    const QString confirm = QStringLiteral("Delete permanently");
    if (!co_await DialogBase::ask(this, title, question, confirm, DialogBase::Question::Ordinary) ||
        !self)
        co_return;
    PageAction write = [id]() -> QCoro::Task<void> {
        co_await school::ClassesService().deleteClass(id);
    };
    if (!co_await submitAction(std::move(write)))
        co_return;
    SnackBar::show(this, QStringLiteral("Class deleted."));
    co_await load();
}

// m_settingUp allows one run at a time. It is tested before the question and again after, because
// a second press could have started a run while the question stood open.
QCoro::Task<void> ClassesPage::setupStandardStructure() {
    if (!m_admin || m_settingUp)
        co_return;
    const QString title = QStringLiteral("Set up Basic 2–9?");
    const QString question =
        QStringLiteral("Velmora will create only the missing standard classes, subjects and "
                       "class-subject links. Existing school data will be kept.");
    const QString confirm = QStringLiteral("Continue");
    QPointer<ClassesPage> self(this);
    // What it creates no one step removes: Return gives "Cancel".
    if (!co_await DialogBase::ask(this, title, question, confirm) || !self || m_settingUp)
        co_return;
    // rebuild() follows at once so that the banner's button turns to its disabled "Setting up…"
    // form before the wait.
    m_settingUp = true;
    rebuild();
    try {
        const QJsonObject reply =
            co_await school::ClassesService().setupStandardAcademicStructure();
        if (!self)
            co_return;
        SnackBar::show(this, school::class_list::setupReport(reply));
        // Cleared before load(), whose first rebuild() then draws the ordinary button again.
        m_settingUp = false;
        co_await load();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showFailure(error);
    }
    // Reached with the flag still set when the setup call failed; after a success it is already
    // false and this is skipped.
    if (self && m_settingUp) {
        m_settingUp = false;
        rebuild();
    }
}

// Reads the years, the teachers and the stored choice first, then opens the dialog with them. The
// class id is copied into the reader and the saver, so neither has to reach back to the page.
QCoro::Task<void> ClassesPage::assignClassTeacher(QJsonObject row) {
    if (!m_admin)
        co_return;
    QPointer<ClassesPage> self(this);
    const QString classId = idOf(row);
    QJsonArray years;
    QJsonArray teachers;
    ClassTeacherChoice initial;
    try {
        school::ClassesService service;
        // Both tasks are started before either is awaited, so the two reads overlap. The
        // assignment read below has to wait, as it needs a year from the first.
        QCoro::Task<QJsonArray> yearRead = service.currentYears();
        QCoro::Task<QJsonArray> teacherRead = staff::TeachersService().teachers();
        years = co_await std::move(yearRead);
        teachers = co_await std::move(teacherRead);
        if (!self)
            co_return;
        if (years.isEmpty()) {
            SnackBar::show(this, QStringLiteral("Create an academic year before assigning a class "
                                                "teacher."));
            co_return;
        }
        initial.yearId = school::school_rows::defaultYearId(years);
        const std::optional<QJsonObject> stored =
            co_await service.classTeacherAssignment(classId, initial.yearId);
        const QString teacher =
            stored ? school::school_rows::text(*stored, QStringLiteral("teacher_user_id"))
                   : QString();
        // Left as none when no row is stored or its teacher id is empty, which the dialog shows as
        // Not assigned.
        if (!teacher.isEmpty())
            initial.teacherId = teacher;
        initial.mayRegister =
            stored && stored->value(QStringLiteral("can_register_learners")).toBool();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // Pressed while the session had ended elsewhere: the press is carried out once the
        // account is back.
        if (SessionReturn::instance().awaited())
            SessionReturn::instance().whenBack(this, [this, row] { assignClassTeacher(row); });
        else
            showFailure(error);
        co_return;
    }
    if (!self)
        co_return;
    ClassTeacherDialog::Reader read =
        [classId](QString yearId) -> QCoro::Task<std::optional<QJsonObject>> {
        co_return co_await school::ClassesService().classTeacherAssignment(classId, yearId);
    };
    ClassTeacherDialog::Saver save = [classId](ClassTeacherChoice choice) -> QCoro::Task<void> {
        co_await school::ClassesService().assignClassTeacher(choice.mayRegister, classId,
                                                             choice.teacherId, choice.yearId);
    };
    // A QPointer, because the page as parent may delete the dialog while run() is waiting;
    // deleteLater() is then skipped.
    QPointer<ClassTeacherDialog> dialog = new ClassTeacherDialog(
        this, nameOf(row), years, teachers, initial, std::move(read), std::move(save));
    const bool saved = co_await dialog->run();
    if (dialog)
        dialog->deleteLater();
    // No load() follows, since the cards show nothing about the teacher.
    if (saved && self)
        SnackBar::show(this, QStringLiteral("Class teacher assignment saved."));
}

// Reads the class's links afresh for the dialog, while the list of subjects comes from the last
// load.
QCoro::Task<void> ClassesPage::manageSubjects(QJsonObject row) {
    if (!m_admin)
        co_return;
    QPointer<ClassesPage> self(this);
    const QString classId = idOf(row);
    QJsonArray links;
    PageAction read = [classId, &links]() -> QCoro::Task<void> {
        links = co_await school::ClassesService().classSubjects(classId);
    };
    if (!co_await submitAction(std::move(read)))
        co_return;
    QPointer<ClassSubjectsDialog> dialog =
        new ClassSubjectsDialog(this, classId, nameOf(row), m_subjects, links);
    co_await dialog->run();
    if (dialog)
        dialog->deleteLater();
    // Reloads whatever way the dialog was closed: each tick was stored at once, so the counts on
    // the cards may have changed.
    if (self)
        co_await load();
}

} // namespace velmora::app
