/*
 * Shows the teaching assignments as statistics, filter boxes and a scrolling list, and lets the
 * user remove one or edit a teacher's whole set for a year. A load reads four lists together and
 * hands them to apply, which checks the remembered choices against the new lists before anything
 * is drawn from them. The filter boxes and the search field write into m_filter and draw the list
 * again from memory, without another read. Removing and bulk editing go to the server first and
 * then start a fresh load, so the lists held here are replaced whole and not patched.
 */
#include "app/features/assignments/assignments_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/school/classes_service.h"
#include "app/core/staff/teachers_service.h"
#include "app/features/assignments/assignment_bulk_dialog.h"
#include "app/features/assignments/assignment_rows.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

namespace rules = assignments::assignment_rules;

constexpr int kNarrow = breakpoint::row(800);
constexpr int kButtonUnder = breakpoint::row(560);
constexpr int kListHeight = 560;
constexpr int kSearchWidth = 290;

// The page's own wording of a failure: a duplicate pair in its sentence, anything else as
// FriendlyError says.
QString wording(const std::exception& error) {
    // The text comes from a VelmoraError's own message where there is one, else from what(). It
    // serves only to recognise a duplicate pair; for other failures the whole error goes on to
    // FriendlyError, so its type is still known there.
    const auto* ours = dynamic_cast<const VelmoraError*>(&error);
    const QString text = ours ? ours->message() : QString::fromUtf8(error.what());
    if (const std::optional<QString> duplicate = rules::duplicateSentence(text))
        return *duplicate;
    return FriendlyError::message(error);
}

// Refills a box without telling its listeners. A null first means no leading row, while a non-null
// one adds a row with an empty id, which stands for no filter. A chosen id that is not among the
// rows gives -1 from findData, and max(0, -1) = 0 then selects the first row. The ids sit in the
// item data, where the handlers read them back.
void fill(QComboBox* box, const QJsonArray& rows, const QString& nameKey, const QString& first,
          const QString& chosen) {
    const QSignalBlocker quiet(box);
    box->clear();
    if (!first.isNull())
        box->addItem(first, QString());
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        box->addItem(textOf(row.value(nameKey)), textOf(row.value(QStringLiteral("id"))));
    }
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
}

// StrongFocus takes the focus by Tab and by click but, unlike WheelFocus, not by the mouse wheel,
// so scrolling the page over a box does not move the focus into it.
QComboBox* dropDown(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// Wraps a body in a card under its heading. An empty line adds no label, so no gap of the column's
// spacing is left for it.
GlassCard* panel(const QString& title, const QString& line, QWidget* body) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(theme::label(title, theme::TextRole::Heading));
    if (!line.isEmpty())
        column->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    column->addWidget(body);
    return paddedCard(content, 20);
}

} // namespace

// Builds the widgets, then arranges, then loads. The order matters: arrange needs the layout of
// m_panels and, on a narrow page, draws the list at once, which uses m_count, m_note and m_rows.
// The load comes last because a QCoro task starts running when it is called, not when it is
// awaited.
AssignmentsPage::AssignmentsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined))
    , m_statistics(new QWidget)
    , m_panels(new QWidget)
    , m_teacher(dropDown(QStringLiteral("Teacher")))
    , m_year(dropDown(QStringLiteral("Academic year")))
    , m_manage(theme::button(QStringLiteral("Manage assignments")))
    , m_search(textField(QStringLiteral("Search assignments")))
    , m_filterTeacher(dropDown(QStringLiteral("Filter teacher")))
    , m_filterClass(dropDown(QStringLiteral("Filter class")))
    , m_filterYear(dropDown(QStringLiteral("Filter year"))) {
    setSubtitle(QStringLiteral("Assign each teacher to every class and subject they handle. These "
                               "assignments control Teacher Workspace and assessment access."));
    m_refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    addAction(m_refresh);
    setActionsBesideFrom(kButtonUnder);
    setFailureLook(Failure::SnackBar, wording);
    setReload([this] { load(); }, m_refresh);

    // The layout installs itself on m_statistics and no pointer to it is kept; renderStatistics
    // finds it again through layout().
    new FlowLayout(m_statistics, 12);

    // Assign teacher.
    auto* assign = new QWidget;
    auto* assignColumn = new QVBoxLayout(assign);
    assignColumn->setContentsMargins(0, 0, 0, 0);
    assignColumn->setSpacing(12);
    assignColumn->addWidget(captioned(QStringLiteral("Teacher"), m_teacher));
    assignColumn->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    m_manage->setIcon(theme::icon(QStringLiteral("playlist_add_check"),
                                  theme::toneColour(theme::Tone::OnAccent)));
    assignColumn->addWidget(m_manage);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // refilling the boxes cannot overwrite m_bulkTeacher or m_bulkYear. The id is taken from the
    // item data, as two teachers may share a name.
    connect(m_teacher, &QComboBox::activated, this,
            [this](int index) { m_bulkTeacher = m_teacher->itemData(index).toString(); });
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { m_bulkYear = m_year->itemData(index).toString(); });
    sendOnPress(m_manage, [this] { return manage(); });

    // Filters.
    auto* filters = new QWidget;
    auto* filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(12);
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    filterColumn->addWidget(m_search);
    filterColumn->addWidget(captioned(QStringLiteral("Filter teacher"), m_filterTeacher));
    filterColumn->addWidget(captioned(QStringLiteral("Filter class"), m_filterClass));
    filterColumn->addWidget(captioned(QStringLiteral("Filter year"), m_filterYear));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter.search = text;
        renderList();
    });
    // Ties one box to one field of m_filter. The inner handler copies the box and the member
    // pointer, since it runs long after this local lambda is gone. The row "All …" carries an
    // empty id, so choosing it empties the field.
    const auto filterBy = [this](QComboBox* box, QString rules::Filter::*field) {
        connect(box, &QComboBox::activated, this, [this, box, field](int index) {
            m_filter.*field = box->itemData(index).toString();
            renderList();
        });
    };
    filterBy(m_filterTeacher, &rules::Filter::teacherId);
    filterBy(m_filterClass, &rules::Filter::classId);
    filterBy(m_filterYear, &rules::Filter::yearId);

    auto* panels = new QBoxLayout(QBoxLayout::LeftToRight, m_panels);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(16);
    panels->addWidget(panel(QStringLiteral("Assign teacher"),
                            QStringLiteral("Choose a teacher and academic year, then select all "
                                           "classes and subjects in one place."),
                            assign),
                      1);
    panels->addWidget(panel(QStringLiteral("Filters"), {}, filters), 1);

    // The list, scrolling inside its panel.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    m_count = theme::label(QString(), theme::TextRole::Heading);
    m_note = theme::label(QStringLiteral("These assignments control teacher access to classes, "
                                         "subjects, assessments and marks entry."),
                          theme::TextRole::BodySmall, theme::Tone::Secondary);
    m_rows = new LongList;
    m_rows->setEmpty(theme::label(QStringLiteral("No teacher assignments match the current "
                                                 "filters."),
                                  theme::TextRole::Body, theme::Tone::Secondary));
    column->addWidget(m_count);
    column->addWidget(m_note);
    column->addWidget(m_rows);
    column->addStretch(1);
    auto* scroll = new KeptScrollArea(list);
    GlassCard* listPanel = paddedCard(scroll, 20);
    // The fixed height keeps the page from growing with the number of assignments; the rows scroll
    // inside the panel instead.
    listPanel->setFixedHeight(kListHeight);

    body()->addWidget(m_statistics);
    body()->addWidget(m_panels);
    body()->addWidget(listPanel);
    body()->addStretch(1);
    arrange();
    load();
}

// The four reads are awaited as one, so apply gets either a complete set of lists or none. The
// tuple's order must match the order in std::tie: all four parts are QJsonArray, and a swap would
// compile unnoticed. The services are locals of the inner coroutine and so outlive the reads that
// were started on them.
QCoro::Task<void> AssignmentsPage::load() {
    Read<Lists> read = []() -> QCoro::Task<Lists> {
        staff::TeachersService teachers;
        school::ClassesService classes;
        QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads =
            whenAll(teachers.teachers(), classes.classes(true), classes.currentYears(),
                    teachers.assignments());
        Lists lists;
        std::tie(lists.teachers, lists.classes, lists.years, lists.assignments) =
            co_await std::move(reads);
        co_return lists;
    };
    co_await loadLatest<Lists>(std::move(read), [this](Lists lists) { apply(std::move(lists)); });
}

// Runs in a fixed order. The new lists are stored first, the remembered ids are then checked
// against them, and the boxes are filled last from the checked ids. Filling earlier would let a
// box show its first row while the member still held an id that is no longer offered.
void AssignmentsPage::apply(Lists lists) {
    m_lists = std::move(lists);
    m_bulkTeacher = rules::bulkTeacher(m_bulkTeacher, m_lists.teachers);
    m_bulkYear = rules::bulkYear(m_bulkYear, m_lists.years);
    m_filter.teacherId = rules::keptId(m_filter.teacherId, m_lists.teachers);
    m_filter.classId = rules::keptId(m_filter.classId, m_lists.classes);
    m_filter.yearId = rules::keptId(m_filter.yearId, m_lists.years);
    fillChoices();
    renderStatistics();
    renderList();
}

void AssignmentsPage::fillChoices() {
    const QString name = QStringLiteral("name");
    const QString fullName = QStringLiteral("full_name");
    fill(m_teacher, m_lists.teachers, fullName, QString(), m_bulkTeacher);
    fill(m_year, m_lists.years, name, QString(), m_bulkYear);
    fill(m_filterTeacher, m_lists.teachers, fullName, QStringLiteral("All teachers"),
         m_filter.teacherId);
    fill(m_filterClass, m_lists.classes, name, QStringLiteral("All classes"), m_filter.classId);
    fill(m_filterYear, m_lists.years, name, QStringLiteral("All years"), m_filter.yearId);
}

// Empties the flow before adding the new figures, or each load would append four more. takeAt
// hands over the layout item, which must be deleted here, while its widget is a separate object
// and goes through deleteLater. The figures count the whole list of assignments, so the filters do
// not change them.
void AssignmentsPage::renderStatistics() {
    QLayout* flow = m_statistics->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const rules::Statistics figures = rules::statistics(m_lists.assignments);
    flow->addWidget(assignment_rows::statistic(QStringLiteral("Assignments"), figures.assignments));
    flow->addWidget(
        assignment_rows::statistic(QStringLiteral("Teachers active"), figures.teachers));
    flow->addWidget(assignment_rows::statistic(QStringLiteral("Classes covered"), figures.classes));
    flow->addWidget(
        assignment_rows::statistic(QStringLiteral("Subjects taught"), figures.subjects));
}

// Draws the list from m_lists and m_filter alone, so it can run on each keystroke. The count and
// the note are hidden when nothing matches, leaving the empty text of m_rows to speak. The width
// class used is kept in m_narrowShown, which arrange compares later.
void AssignmentsPage::renderList() {
    const QList<QJsonObject> shown = rules::filtered(m_lists.assignments, m_filter);
    m_count->setVisible(!shown.isEmpty());
    m_note->setVisible(!shown.isEmpty());
    m_count->setText(rules::countText(static_cast<int>(shown.size())));
    m_narrowShown = isNarrow();
    const bool narrow = m_narrowShown;
    // Rows parted by a line on a wide page, by room alone on a narrow one.
    m_rows->setBetween(narrow ? 8 : 17, narrow ? LongList::Between::Room : LongList::Between::Line);
    // The builder holds its own copy of the filtered list, so an index still points at the row it
    // was counted for even if m_lists is replaced before that row is built. Each row's button
    // likewise carries its own copy of the assignment.
    m_rows->setRows(static_cast<int>(shown.size()), [this, shown, narrow](int index) {
        const QJsonObject row = shown.at(index);
        return assignment_rows::assignmentRow(row, narrow, [this, row] { remove(row); });
    });
}

// The row is taken by value because the coroutine outlives the button press that started it. The
// page may be destroyed while the question is open, so self is tested before any member is used.
// The removal captures just the id and does not touch the page. Without confirmation, or when
// submitAction reports no success, nothing is reloaded.
QCoro::Task<void> AssignmentsPage::remove(QJsonObject row) {
    QPointer<AssignmentsPage> self(this);
    const bool confirmed =
        co_await DialogBase::ask(this, QStringLiteral("Remove assignment?"),
                                 rules::removalText(row), QStringLiteral("Remove"));
    if (!self || !confirmed)
        co_return;
    const QString id = textOf(row.value(QStringLiteral("id")));
    PageAction removal = [id]() -> QCoro::Task<void> {
        co_await staff::TeachersService().deleteAssignment(id);
    };
    if (!co_await submitAction(std::move(removal)))
        co_return;
    SnackBar::show(this, QStringLiteral("Assignment removed."));
    load();
}

// Edits one teacher's set for one year in a dialog. The checks go from the general to the
// particular, so the message names the first thing missing: no teachers, no years, then no choice
// made. m_saving turns away a second press while the first is still reading or its dialog is open.
QCoro::Task<void> AssignmentsPage::manage() {
    if (m_saving)
        co_return;
    if (m_lists.teachers.isEmpty()) {
        SnackBar::show(this, QStringLiteral("No teachers are available yet."));
        co_return;
    }
    if (m_lists.years.isEmpty()) {
        SnackBar::show(this, QStringLiteral("No academic year is available yet."));
        co_return;
    }
    if (m_bulkTeacher.isEmpty() || m_bulkYear.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Select a teacher and academic year first."));
        co_return;
    }
    QPointer<AssignmentsPage> self(this);
    // These copies tie the title, the existing pairs and the save to one teacher and year, even if
    // the boxes are changed while the subjects are being read.
    const QString teacher = m_bulkTeacher;
    const QString year = m_bulkYear;
    setSaving(true);
    try {
        // Every class's subjects in one read.
        const QHash<QString, QJsonArray> links =
            co_await school::ClassesService().classSubjectsByClass();
        if (!self)
            co_return;
        QList<AssignmentClassSection> sections;
        // A class without an entry in links gets an empty array from value(), so it still becomes
        // a section.
        for (const QJsonObject& schoolClass : rules::activeClasses(m_lists.classes))
            sections.append({schoolClass, rules::offeredSubjects(links.value(
                                              textOf(schoolClass.value(QStringLiteral("id")))))});
        const QMap<QString, QString> existing =
            rules::existingPairs(m_lists.assignments, teacher, year);
        // The flag is shared because two coroutines use it: the save sets it while the dialog is
        // open, and this method reads it after the dialog has closed. Holding it by shared_ptr
        // keeps it alive for whichever of them ends last.
        auto changed = std::make_shared<bool>(false);
        AssignmentBulkDialog::Save save = [existing, teacher, year,
                                           changed](QStringList selection) -> QCoro::Task<void> {
            // The selection is compared with the pairs known when the dialog was opened, and just
            // the differences are sent. An unchanged selection returns before the service is
            // called, which the caller later sees as *changed being false.
            const rules::Changes changes = rules::changes(existing, selection);
            *changed = !changes.isEmpty();
            if (!*changed)
                co_return;
            QList<staff::TeachingAssignmentItem> added;
            for (const auto& [classId, subjectId] : changes.added)
                added.append({classId, subjectId});
            co_await staff::TeachersService().changeAssignments(teacher, year, added,
                                                                changes.removedIds);
        };
        auto* dialog = new AssignmentBulkDialog(this, rules::dialogTitle(teacher, m_lists.teachers),
                                                rules::dialogYearLine(year, m_lists.years),
                                                sections, existing.keys(), std::move(save));
        const int answer = co_await dialog->run();
        if (!self)
            co_return;
        // Accepted alone does not tell whether anything was sent, so the flag picks the message.
        // Only a real change reloads the lists; any other answer from the dialog ends without a
        // message.
        if (answer == QDialog::Accepted && !*changed) {
            SnackBar::show(this, QStringLiteral("No assignment changes were made."));
        } else if (answer == QDialog::Accepted) {
            SnackBar::show(this, QStringLiteral("Teacher assignments updated successfully."));
            load();
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        report(error);
    }
    // Reached after success, after a dismissed dialog and after a caught error alike, so the
    // button comes back in each case. The early returns above skip it only when the page itself is
    // gone.
    setSaving(false);
}

void AssignmentsPage::report(const std::exception& error) {
    SnackBar::show(this, wording(error));
}

// The refresh button also depends on isLoading(), so that the end of a save does not enable it in
// the middle of a load.
void AssignmentsPage::setSaving(bool saving) {
    m_saving = saving;
    m_refresh->setEnabled(!saving && !isLoading());
    m_manage->setEnabled(!saving);
    m_manage->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Manage assignments"));
}

// A width equal to kNarrow still counts as wide.
bool AssignmentsPage::isNarrow() const {
    return width() < kNarrow;
}

// Runs on each resize, so the cheap settings are made every time but the list is drawn again only
// when the page has crossed kNarrow since it was last drawn. QWIDGETSIZE_MAX lifts the cap on the
// search field once it stands in a stacked panel.
void AssignmentsPage::arrange() {
    auto* panels = qobject_cast<QBoxLayout*>(m_panels->layout());
    panels->setDirection(isNarrow() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_search->setMaximumWidth(isNarrow() ? QWIDGETSIZE_MAX : kSearchWidth);
    if (m_narrowShown != isNarrow())
        renderList();
}

void AssignmentsPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    arrange();
}

} // namespace velmora::app
