/*
 * Shows a teacher's assignments for one academic year, with shortcuts, teaching tools and saved
 * resources. load() fetches the lists together, apply() stores them and settles the year and
 * assignment, and render() draws from the members. The drop-downs and cards go through
 * chooseYear() and chooseAssignment(), which draw again without a fetch, while the search redraws
 * the resource rows alone. The tool and marking dialogs work on a copy of the selection taken
 * before they open, and an accepted one leads to a new load().
 */
#include "app/features/teacher_workspace/teacher_workspace_page.h"

#include "app/core/assessment/assessment_service.h"
#include "app/core/common/caller.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/school/classes_service.h"
#include "app/core/teacher_workspace/teacher_tools_service.h"
#include "app/core/teacher_workspace/teaching_tools.h"
#include "app/core/teacher_workspace/workspace_rules.h"
#include "app/features/teacher_workspace/teaching_dialogs.h"
#include "app/features/teacher_workspace/workspace_cards.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/sideways_view.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"
#include "platform/router/router.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

namespace rules = teacher_workspace::workspace_rules;
using teacher_workspace::TeacherToolsService;

// The first width is handed to the page for placing its action beside the title; resizeEvent()
// compares the second with the page's width to stack the two drop-downs.
constexpr int kContextBeside = breakpoint::row(760);
constexpr int kScopeBeside = breakpoint::row(560);

// The layout is constructed on the widget, which therefore owns it; callers use the returned
// pointer to add to it and must not delete it.
QVBoxLayout* columnOf(QWidget* widget, int spacing = 12) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QComboBox* dropDown(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    // StrongFocus takes the focus by Tab and by click but not by the mouse wheel, so scrolling
    // across a box does not give it the focus.
    box->setFocusPolicy(Qt::StrongFocus);
    // Long assignment labels are cut rather than widening the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

// A section heading with a small text at its right.
QWidget* sectionHeading(const QString& title, QWidget* aside) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(theme::label(title, theme::TextRole::Heading, theme::Tone::Normal, false));
    layout->addSpacing(12);
    // Without an aside a stretch takes its place and keeps the title at the left.
    if (aside)
        layout->addWidget(aside, 1, Qt::AlignRight | Qt::AlignVCenter);
    else
        layout->addStretch(1);
    return row;
}

// An empty id becomes no value at all, so saveResource() is told that there is no class or subject
// instead of being given an empty string.
std::optional<QString> idOrNone(const QJsonObject& row, const QString& key) {
    const QString id = textOf(row.value(key));
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

// Puts the page together once; later changes go through render(). m_cards and m_resourceRows start
// as null and are set on the way, the second through the argument of rowsCard(), so both must be
// in place before render() is called at the end.
TeacherWorkspacePage::TeacherWorkspacePage(QWidget* parent)
    : WorkspacePage(parent)
    , m_greeting(theme::label(rules::greeting(std::nullopt), theme::TextRole::Title))
    , m_yearBox(dropDown(QStringLiteral("Academic year")))
    , m_assignmentBox(dropDown(QStringLiteral("Teaching assignment")))
    , m_count(theme::label({}, theme::TextRole::BodyStrong))
    , m_noAssignments(workspace_cards::noAssignmentsCard())
    , m_assigned(new QWidget)
    , m_cards(nullptr)
    , m_selectedLabel(new ElidedLabel({}))
    , m_resourceCount(theme::label({}, theme::TextRole::BodySmall, theme::Tone::Secondary, false))
    , m_searchField(textField(QStringLiteral("Search your resources")))
    , m_resourceRows(nullptr) {
    setSubtitle(QStringLiteral("Your teaching workspace is limited to the class and subject "
                               "responsibilities assigned to you."));
    QPushButton* context =
        theme::button(QStringLiteral("School context"), theme::ButtonStyle::Outlined);
    context->setIcon(theme::icon(QStringLiteral("school"), theme::toneColour(theme::Tone::Accent)));
    sendOnPress(context, [this] { return contextEditor(); });
    addAction(context);
    setActionsBesideFrom(kContextBeside);
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });

    // Scope.
    auto* scope = new QWidget;
    QVBoxLayout* scopeColumn = columnOf(scope);
    auto* pair = new QWidget;
    m_scopePair = new QBoxLayout(QBoxLayout::LeftToRight, pair);
    m_scopePair->setContentsMargins(0, 0, 0, 0);
    m_scopePair->setSpacing(16);
    m_scopePair->addWidget(captioned(QStringLiteral("Academic year"), m_yearBox), 1);
    m_scopePair->addWidget(captioned(QStringLiteral("Teaching assignment"), m_assignmentBox), 1);
    scopeColumn->addWidget(pair);
    scopeColumn->addWidget(m_count);
    // activated reports a choice made by the user and not a call to setCurrentIndex(), so
    // refilling the boxes in render() does not come back here as a choice.
    connect(m_yearBox, &QComboBox::activated, this,
            [this](int index) { chooseYear(m_yearBox->itemData(index).toString()); });
    connect(m_assignmentBox, &QComboBox::activated, this,
            [this](int index) { chooseAssignment(m_assignmentBox->itemData(index).toString()); });

    // The year's responsibilities, shortcuts, tools and resources.
    QVBoxLayout* assigned = columnOf(m_assigned, 14);
    assigned->addWidget(sectionHeading(QStringLiteral("Your responsibilities"), nullptr));
    auto* cards = new QWidget;
    m_cards = new QHBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 8);
    m_cards->setSpacing(12);
    auto* cardScroll = new KeptScrollArea(cards, KeptScrollArea::Scrolls::Sideways);
    // As tall as its cards, and taller by the sideways bar while that shows: a card whose class
    // name wraps to more lines is not hidden under the bar.
    showAllRows(cardScroll, [cards] { return std::max(180, cards->sizeHint().height()); });
    assigned->addWidget(cardScroll);

    theme::setTextRole(m_selectedLabel, theme::TextRole::BodySmall);
    theme::setTone(m_selectedLabel, theme::Tone::Secondary);
    assigned->addWidget(sectionHeading(QStringLiteral("Teaching shortcuts"), m_selectedLabel));
    auto* shortcuts = new QWidget;
    auto* shortcutRow = new FlowLayout(shortcuts, 10);
    // Each entry gives the text, the route, the icon and whether the button is filled. Entering
    // marks is the one filled button, and its icon takes the colour meant for an accent
    // background.
    const QList<std::tuple<QString, QString, QString, bool>> routes{
        {QStringLiteral("Enter marks"), QStringLiteral("/marks"), QStringLiteral("edit_note"),
         true},
        {QStringLiteral("Assessments"), QStringLiteral("/assessments"),
         QStringLiteral("assignment"), false},
        {QStringLiteral("Results"), QStringLiteral("/results"), QStringLiteral("leaderboard"),
         false},
        {QStringLiteral("Reports"), QStringLiteral("/reports"), QStringLiteral("summarize"),
         false}};
    for (const auto& [text, path, icon, filled] : routes) {
        QPushButton* button =
            theme::button(text, filled ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
        button->setIcon(theme::icon(
            icon, theme::toneColour(filled ? theme::Tone::OnAccent : theme::Tone::Accent)));
        // The handler needs a copy of its own, because the list of routes ends with the
        // constructor.
        const QString route = path;
        connect(button, &QPushButton::clicked, this, [this, route] { openRoute(route); });
        shortcutRow->addWidget(button);
    }
    assigned->addWidget(shortcuts);

    assigned->addWidget(sectionHeading(QStringLiteral("Teaching tools"), nullptr));
    auto* tools = new QWidget;
    auto* grid =
        new ColumnGridLayout(ColumnGridLayout::thresholds({{1120, 3}, {700, 2}}), 14, {}, tools);
    for (const teacher_workspace::TeachingTool& tool : teacher_workspace::teachingTools()) {
        // The marking tool has its own dialog, which makes the text from a score; the other tools
        // share one dialog that differs by title and hint. The tool is captured by value so that
        // the card does not depend on the list it came from.
        const bool marking = tool.typeCode == teacher_workspace::markingTypeCode();
        grid->addWidget(workspace_cards::toolCard(tool, [this, tool, marking] {
            if (marking)
                markingAssistant();
            else
                openTool(tool.typeCode, tool.title, tool.hint);
        }));
    }
    assigned->addWidget(tools);

    assigned->addWidget(sectionHeading(QStringLiteral("Saved resources"), m_resourceCount));
    m_searchField->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    // Typing redraws the resource rows alone, so the drop-downs and cards are not rebuilt at each
    // letter.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        renderResources();
    });
    assigned->addWidget(m_searchField);
    assigned->addWidget(rowsCard(m_resourceRows));

    body()->addWidget(m_greeting);
    body()->addWidget(paddedCard(scope, 20));
    body()->addWidget(m_noAssignments);
    body()->addWidget(m_assigned);
    body()->addStretch(1);
    // This first drawing gives a complete page with empty lists and the greeting without a name,
    // which stands until the reply to load() arrives. The task is not awaited, as a constructor
    // cannot wait; QCoro lets it run on after the task object is dropped.
    render();
    load();
}

QCoro::Task<void> TeacherWorkspacePage::load() {
    Read<Lists> read = []() -> QCoro::Task<Lists> {
        assessment::AssessmentService assessments;
        TeacherToolsService tools;
        school::ClassesService classes;
        // The calls start together, so the wait is about that of the slowest: reads of 100, 200,
        // 300 and 400 ms take about 400 and not 1000. The services are locals of this coroutine
        // and so live until the replies are in. The results come in argument order, and three
        // share one type, so the names on the next line must keep that order.
        QCoro::Task<std::tuple<Caller, QJsonArray, QJsonArray, QJsonArray>> reads =
            whenAll(Caller::read(), assessments.teacherAssignments(), tools.resources(),
                    classes.currentYears());
        auto [me, assignments, resources, years] = co_await std::move(reads);
        // A caller without a profile gives no name, and render() then uses the same greeting as
        // before the first load.
        co_return Lists{me.hasProfile() ? std::optional<QString>(me.fullName()) : std::nullopt,
                        std::move(assignments), std::move(resources), std::move(years)};
    };
    co_await loadLatest<Lists>(std::move(read), [this](Lists lists) { apply(std::move(lists)); });
}

void TeacherWorkspacePage::apply(Lists lists) {
    m_fullName = std::move(lists.fullName);
    m_assignments = std::move(lists.assignments);
    m_resources = std::move(lists.resources);
    m_years = std::move(lists.years);
    // The year is settled first because visibleAssignments() filters by m_yearId; the assignment
    // is then looked for among that year's rows.
    m_yearId = rules::settledYear(m_yearId, m_years);
    const QList<QJsonObject> visible = visibleAssignments();
    // With no selection and no visible row there is nothing to settle, and m_selected stays empty.
    // An earlier selection is still passed on when the year has no rows, so that it is not kept
    // unexamined.
    if (m_selected || !visible.isEmpty())
        m_selected = rules::settledAssignment(m_selected, visible);
    render();
}

QList<QJsonObject> TeacherWorkspacePage::visibleAssignments() const {
    return rules::visibleAssignments(m_assignments, m_yearId);
}

// Draws the whole page from the members and fetches nothing, so a method that changes the year or
// the selection sets its members first and calls this last.
void TeacherWorkspacePage::render() {
    m_greeting->setText(rules::greeting(m_fullName));
    const QList<QJsonObject> visible = visibleAssignments();
    {
        // Clearing and refilling a box moves its current index several times; the blocker keeps
        // the box from signalling these steps and ends with the braces.
        const QSignalBlocker quietYears(m_yearBox);
        m_yearBox->clear();
        for (const QJsonValue& value : m_years) {
            const QJsonObject year = value.toObject();
            m_yearBox->addItem(textOf(year.value(QStringLiteral("name"))),
                               textOf(year.value(QStringLiteral("id"))));
        }
        // A year that is not in the list gives -1, which leaves the box with no choice shown.
        m_yearBox->setCurrentIndex(m_yearBox->findData(m_yearId));
    }
    {
        const QSignalBlocker quietAssignments(m_assignmentBox);
        m_assignmentBox->clear();
        for (const QJsonObject& row : visible)
            m_assignmentBox->addItem(rules::assignmentLabel(row),
                                     textOf(row.value(QStringLiteral("id"))));
        // The placeholder carries an empty id. Picking it changes nothing, since
        // chooseAssignment() has no visible row to match.
        if (visible.isEmpty())
            m_assignmentBox->addItem(QStringLiteral("No assignments for this year"), QString());
        const QString selectedId =
            m_selected ? textOf(m_selected->value(QStringLiteral("id"))) : QString();
        // With ids A and B, a selected B gives index 1. An id that is not found gives -1, which is
        // raised to 0 so that the box shows its first entry.
        m_assignmentBox->setCurrentIndex(std::max(0, m_assignmentBox->findData(selectedId)));
    }
    m_count->setText(rules::assignmentCount(static_cast<int>(visible.size())));
    // The notice and the block of cards, tools and resources exclude each other: one of them is
    // shown, depending on whether the year has assignments.
    m_noAssignments->setVisible(visible.isEmpty());
    m_assigned->setVisible(!visible.isEmpty());

    parts::clear(m_cards);
    const QString selectedId =
        m_selected ? textOf(m_selected->value(QStringLiteral("id"))) : QString();
    for (const QJsonObject& row : visible) {
        const QString id = textOf(row.value(QStringLiteral("id")));
        // The card keeps the id and not the row, so a click looks the assignment up in the current
        // lists.
        m_cards->addWidget(workspace_cards::responsibilityCard(
            row, id == selectedId, [this, id] { chooseAssignment(id); }));
    }
    // The stretch keeps a few cards together at the left instead of spreading them over the width.
    m_cards->addStretch(1);
    m_selectedLabel->setText(m_selected ? rules::assignmentLabel(*m_selected) : QString());
    renderResources();
}

// Filters the stored resources by the selected assignment and the search text, without a fetch.
// The count is that of the filtered rows: if three of ten match, it reads 3.
void TeacherWorkspacePage::renderResources() {
    parts::clearLater(m_resourceRows);
    const QList<QJsonObject> shown = rules::filteredResources(m_resources, m_selected, m_search);
    m_resourceCount->setText(QString::number(shown.size()));
    if (shown.isEmpty()) {
        m_resourceRows->addWidget(theme::label(QStringLiteral("No saved resources for this "
                                                              "assignment yet."),
                                               theme::TextRole::Body, theme::Tone::Secondary));
        return;
    }
    for (const QJsonObject& resource : shown) {
        // The layout's own count tells whether this is the first row, so the divider is left out
        // only if the old rows have already been taken out of the layout above.
        if (m_resourceRows->count() > 0)
            m_resourceRows->addWidget(rowDivider());
        const QString id = textOf(resource.value(QStringLiteral("id")));
        m_resourceRows->addWidget(
            workspace_cards::resourceRow(resource, [this, id] { return deleteResource(id); }));
    }
}

// An assignment of another year cannot stay selected, so the first row of the new year takes its
// place, or none if the year has no rows. m_yearId is set first because the filter reads it.
void TeacherWorkspacePage::chooseYear(const QString& yearId) {
    m_yearId = yearId;
    const QList<QJsonObject> visible = visibleAssignments();
    m_selected = visible.isEmpty() ? std::nullopt : std::optional<QJsonObject>(visible.first());
    render();
}

// Looks among the rows of the chosen year; an id that is not there leaves the selection and the
// page as they are.
void TeacherWorkspacePage::chooseAssignment(const QString& assignmentId) {
    for (const QJsonObject& row : visibleAssignments()) {
        if (textOf(row.value(QStringLiteral("id"))) == assignmentId) {
            m_selected = row;
            render();
            return;
        }
    }
}

// Saves a resource for the assignment (none: a general resource).
PageAction TeacherWorkspacePage::resourceSave(QString typeCode, QString title, QString content,
                                              std::optional<QJsonObject> assignment) {
    // The ids are taken out here and the returned action holds copies, so it does not depend on
    // the page or on a later change of selection. Nothing is saved until the action is run.
    const std::optional<QString> classId =
        assignment ? idOrNone(*assignment, QStringLiteral("class_id")) : std::nullopt;
    const std::optional<QString> subjectId =
        assignment ? idOrNone(*assignment, QStringLiteral("subject_id")) : std::nullopt;
    return [classId, subjectId, typeCode, title, content]() -> QCoro::Task<void> {
        co_await TeacherToolsService().saveResource(classId, subjectId, typeCode, title, content);
    };
}

QCoro::Task<void> TeacherWorkspacePage::openTool(QString typeCode, QString title, QString hint) {
    QPointer<TeacherWorkspacePage> self(this);
    // Copied before the dialog opens, as a reload or another choice could change m_selected during
    // the wait. The label in the dialog and the saved resource thus refer to the same assignment.
    const std::optional<QJsonObject> remembered = m_selected;
    const std::optional<QString> forLabel =
        remembered ? std::optional<QString>(rules::assignmentLabel(*remembered)) : std::nullopt;
    // The title and text come from the dialog when it asks for the action, while the type and
    // assignment are fixed now.
    TeachingToolDialog::Write write = [typeCode, remembered](QString chosenTitle, QString content) {
        return resourceSave(typeCode, chosenTitle, content, remembered);
    };
    auto* dialog = new TeachingToolDialog(this, title, forLabel, hint, std::move(write));
    const int answer = co_await dialog->run();
    // The page may be gone after the wait, so it is tested before any member is used.
    if (!self || answer != QDialog::Accepted)
        co_return;
    co_await load();
    // load() waits too, so the page is tested a second time before it serves as the parent of the
    // message.
    if (self)
        SnackBar::show(this, QStringLiteral("Saved to your teaching workspace."));
}

// Follows the same steps as openTool(), but the title and content are worked out by
// markingFeedback() from the score, the maximum and the observation.
QCoro::Task<void> TeacherWorkspacePage::markingAssistant() {
    QPointer<TeacherWorkspacePage> self(this);
    const std::optional<QJsonObject> remembered = m_selected;
    const std::optional<QString> label =
        remembered ? std::optional<QString>(rules::assignmentLabel(*remembered)) : std::nullopt;
    MarkingAssistantDialog::Write write = [remembered](QString score, QString maximum,
                                                       QString observation) {
        const teacher_workspace::MarkingFeedback feedback =
            teacher_workspace::markingFeedback(score, maximum, observation, Clock::today());
        return resourceSave(teacher_workspace::markingTypeCode(), feedback.title, feedback.content,
                            remembered);
    };
    auto* dialog = new MarkingAssistantDialog(this, label, std::move(write));
    const int answer = co_await dialog->run();
    if (!self || answer != QDialog::Accepted)
        co_return;
    // The feedback made inside the write stays there, so it is worked out again from the dialog's
    // values to get the sentence for the message.
    const teacher_workspace::MarkingFeedback feedback = teacher_workspace::markingFeedback(
        dialog->score(), dialog->maximum(), dialog->observation(), Clock::today());
    co_await load();
    if (self)
        SnackBar::show(this, feedback.sentence);
}

QCoro::Task<void> TeacherWorkspacePage::contextEditor() {
    QPointer<TeacherWorkspacePage> self(this);
    std::optional<QString> stored;
    try {
        // Read before the dialog is made, so that it opens with the stored text; if none is
        // stored, it opens empty.
        stored = co_await TeacherToolsService().teachingContext();
    } catch (...) {
        co_return; // the editor does not open, and nothing is said
    }
    if (!self)
        co_return;
    TeachingContextDialog::Write write = [](QString text) -> PageAction {
        return [text]() -> QCoro::Task<void> {
            co_await TeacherToolsService().saveTeachingContext(text);
        };
    };
    auto* dialog = new TeachingContextDialog(this, stored.value_or(QString()), std::move(write));
    const int answer = co_await dialog->run();
    // No load() follows, because the lists that this page draws do not include the context text.
    if (self && answer == QDialog::Accepted)
        SnackBar::show(this, QStringLiteral("School teaching context saved."));
}

QCoro::Task<void> TeacherWorkspacePage::deleteResource(QString resourceId) {
    PageAction removal = [resourceId]() -> QCoro::Task<void> {
        co_await TeacherToolsService().deleteResource(resourceId);
    };
    // After a successful removal the lists are fetched again; m_resources is not edited by hand.
    if (co_await submitAction(std::move(removal)))
        co_await load();
}

void TeacherWorkspacePage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // The test is strict, so at exactly the threshold the two boxes stand side by side, and one
    // pixel less stacks them.
    m_scopePair->setDirection(width() < kScopeBeside ? QBoxLayout::TopToBottom
                                                     : QBoxLayout::LeftToRight);
}

void TeacherWorkspacePage::openRoute(const QString& path) {
    // Without a router for this page the pointer is null, and a press on a shortcut does nothing.
    if (router::Router* router = router::Router::of(this))
        router->go(path);
}

} // namespace velmora::app
