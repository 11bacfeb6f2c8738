/*
 * Builds the widget trees of the staff dashboard from data that has already been loaded, through
 * factory functions that return widgets without a parent for the caller to put in a layout. Small
 * local helpers make the shared pieces, such as columns, cards, route buttons and grids, and the
 * exported functions stack them. Figures and texts are copied into labels while building, so new
 * data needs new cards; AcademicContextCard is the exception, as it keeps its labels and rewrites
 * them in setLabels(). Taps and clicks leave through page_parts::goTo with a path fixed when the
 * widget is built.
 */
#include "app/features/dashboard/dashboard_cards.h"

#include "app/core/dashboard/dashboard_rules.h"
#include "app/core/routing/paths.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/glass_section_header.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/school_logo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app::dashboard_cards {

namespace {

namespace rules = dashboard::dashboard_rules;
using theme::TextRole;
using theme::Tone;

// Each grid pairs its breakpoints with column counts, widest first: the metrics go to four columns
// at 1100 and two at 680. A new step has to keep that order in the list where the grid is built.
constexpr int kWelcomeBeside = breakpoint::row(680);
constexpr int kContextBeside = breakpoint::row(620);
constexpr int kMetricsFour = breakpoint::row(1100);
constexpr int kMetricsTwo = breakpoint::row(680);
// Below this the teacher's assignments heading puts its button under the title.
constexpr int kAssignmentsHeadingBeside = breakpoint::row(520);
constexpr int kActionsThree = breakpoint::wide;
constexpr int kActionsTwo = breakpoint::row(620);
constexpr int kAttentionThree = breakpoint::row(900);
constexpr int kAttentionTwo = breakpoint::row(560);
constexpr int kTeacherMetricsTwo = breakpoint::row(700);
constexpr int kAssignmentsTwo = breakpoint::row(680);
constexpr int kChipWidth = 420;
constexpr int kLogoSize = 68;
// Limits the cards only. The heading's subtitle is still given the full number, so with 11
// assignments eight cards are drawn while the subtitle is worked out from 11.
constexpr int kShownAssignments = 8;

// Installs the layout on the widget itself, so the widget must not have one yet. The margins are
// zeroed because a new layout otherwise takes the style's own, which would add up through the
// nested columns; callers that want an inset set it afterwards.
QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

GlassCard* card(QWidget* content, std::function<void()> onTap = {}) {
    // Taken before onTap is moved into the card, as a moved-from std::function no longer tells
    // whether it held a callback. An empty onTap gives a plain card.
    const bool tappable = bool(onTap);
    return new GlassCard(content, {QMargins(20, 18, 20, 18), {}, tappable, std::move(onTap)});
}

// A card that opens path when tapped.
GlassCard* tappableCard(QWidget* content, QLatin1StringView path) {
    // The content is what goTo starts from, because the card does not exist yet when the lambda is
    // made. The path is a view that owns no characters, so its text has to outlive the card;
    // callers pass entries of paths.
    return card(content, [content, path] { page_parts::goTo(content, path); });
}

QPushButton* routeButton(const QString& text, QLatin1StringView path, theme::ButtonStyle style) {
    QPushButton* button = theme::button(text, style);
    // The button is both sender and context, so the connection ends with it and the captured
    // pointer cannot outlive it.
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, path] { page_parts::goTo(button, path); });
    return button;
}

// The cells are laid out in list order and belong to the returned widget once added. An empty list
// gives an empty widget that would still take up spacing in the caller's column, which is why
// teacherWorkspace() checks first.
QWidget* grid(ColumnGridLayout::Columns columns, int spacing, const QList<QWidget*>& cells) {
    auto* widget = new QWidget;
    auto* layout = new ColumnGridLayout(std::move(columns), spacing, {}, widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* cell : cells)
        layout->addWidget(cell);
    return widget;
}

QWidget* metricCard(const QString& title, qint64 count, const QString& caption) {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 4);
    layout->addWidget(theme::label(title, TextRole::BodyStrong, Tone::Secondary));
    QLabel* figure = theme::label(QString::number(count), TextRole::Headline, Tone::Normal, false);
    // A screen reader that reaches the figure would otherwise read a bare number; this way it gets
    // "Students: 412".
    figure->setAccessibleName(title + QStringLiteral(": ") + QString::number(count));
    layout->addWidget(figure);
    layout->addWidget(theme::label(caption, TextRole::Caption, Tone::Secondary));
    return card(content);
}

// Draws the same three cards whatever the counts are: a count of zero still gives a card, reading
// "0 waiting for review". Both workspaces use it, so a change here shows for teachers and
// administrators alike.
QWidget* attentionCentre(const dashboard::DashboardCounts& counts) {
    struct ActionItem {
        QString title;
        QString detail;
        QString icon;
        QLatin1StringView route;
    };
    // The order here is the order of the cards. The details are finished texts, so the loop below
    // needs to know nothing about which count belongs to which card.
    const QList<ActionItem> items{
        {QStringLiteral("AI drafts"),
         QString::number(counts.aiDrafts) + QStringLiteral(" waiting for review"),
         QStringLiteral("auto_awesome"), paths::questionBank},
        {QStringLiteral("Assessments"),
         QString::number(counts.assessmentItems) + QStringLiteral(" draft/review items"),
         QStringLiteral("assignment"), paths::exams},
        {QStringLiteral("Submitted periods"),
         QString::number(counts.submittedPeriods) + QStringLiteral(" waiting for processing"),
         QStringLiteral("pending_actions"), paths::results},
    };
    QList<QWidget*> cells;
    for (const ActionItem& item : items) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Aligned to the top so that the icon stays beside the title when the detail below it runs
        // to more lines.
        row->addWidget(theme::iconLabel(item.icon, theme::toneColour(Tone::Accent)), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(item.title, TextRole::BodyStrong));
        texts->addWidget(theme::label(item.detail, TextRole::BodySmall, Tone::Secondary));
        // The stretch gives the texts all the width the icon leaves over.
        row->addLayout(texts, 1);
        cells.append(tappableCard(content, item.route));
    }
    auto* centre = new QWidget;
    QVBoxLayout* layout = column(centre, 12);
    layout->addWidget(new GlassSectionHeader(
        QStringLiteral("Needs attention"),
        QStringLiteral("A short list of work that may need an administrator’s attention.")));
    layout->addWidget(
        grid(ColumnGridLayout::thresholds({{kAttentionThree, 3}, {kAttentionTwo, 2}}), 12, cells));
    return centre;
}

QWidget* quickActions() {
    struct QuickAction {
        const char* label;
        const char* icon;
        QLatin1StringView route;
    };
    // Static, so the table is set up once and shared by every call. The labels and icon names are
    // turned into QString with fromLatin1, so a character outside Latin-1 would come out wrong
    // here. The order is the order of the tiles.
    static const QuickAction actions[]{
        {"Add student", "person_add", paths::students},
        {"Add teacher", "group_add", paths::teachers},
        {"Create assessment", "post_add", paths::assessments},
        {"Enter marks", "edit_note", paths::marks},
        {"View results", "insights", paths::results},
        {"Report cards", "description", paths::reportCard},
    };
    QList<QWidget*> tiles;
    for (const QuickAction& action : actions) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(
            theme::iconLabel(QString::fromLatin1(action.icon), theme::toneColour(Tone::Accent)));
        // The stretch on the label pushes the arrow to the right edge, so the arrows line up down
        // a column of tiles whatever the length of the labels.
        row->addWidget(theme::label(QString::fromLatin1(action.label), TextRole::BodyStrong), 1);
        row->addWidget(theme::iconLabel(QStringLiteral("arrow_forward"),
                                        theme::toneColour(Tone::Secondary), 18));
        tiles.append(tappableCard(content, action.route));
    }
    auto* heading = new QWidget;
    QVBoxLayout* texts = column(heading, 6);
    // In line with the cards' edges, which lie inside their shadows.
    texts->setContentsMargins(GlassCard::shadowMargins().left(), 0, 0, 0);
    texts->addWidget(theme::label(QStringLiteral("Quick actions"), TextRole::Heading));
    texts->addWidget(theme::label(QStringLiteral("Jump directly to the tasks you use most."),
                                  TextRole::Body, Tone::Secondary));
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 10);
    layout->addWidget(heading);
    layout->addWidget(
        grid(ColumnGridLayout::thresholds({{kActionsThree, 3}, {kActionsTwo, 2}}), 12, tiles));
    return section;
}

// Holds fixed text only, without counts or taps. The panel is a plain frame with a navy surface,
// so its padding is set on the layout here, where a GlassCard takes it as an argument.
QWidget* commandCentre() {
    auto* panel = new QFrame;
    theme::setSurface(panel, theme::Surface::NavyCard);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 22, 24, 22);
    layout->setSpacing(8);
    layout->addWidget(
        theme::label(QStringLiteral("School command center"), TextRole::Title, Tone::OnDark));
    layout->addWidget(theme::label(QStringLiteral("Use the navigation to manage learners, "
                                                  "teachers, academics, assessments, attendance, "
                                                  "results and reports."),
                                   TextRole::Body, Tone::OnNavyMuted));
    // Its edges in line with the glass cards' edges, which lie inside their shadows.
    auto* inset = new QWidget;
    // The zero margins that column() sets are replaced on the next line; only its installing of
    // the layout is wanted here.
    auto* around = column(inset, 0);
    around->setContentsMargins(GlassCard::shadowMargins());
    around->addWidget(panel);
    return inset;
}

QWidget* contactChip(const QString& icon, const QString& text) {
    auto* chip = new QWidget;
    theme::setSurface(chip, theme::Surface::Tag);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    row->addWidget(theme::iconLabel(icon, theme::toneColour(Tone::Accent), 16));
    // Cut with an ellipsis where the chip or the card is too narrow for the whole text.
    auto* label = new ElidedLabel(text);
    // Preferred makes the text's full width the wish while still letting the label be squeezed,
    // which is what gives the ellipsis a chance to appear.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    theme::setTextRole(label, TextRole::BodySmall);
    // The full text stays within reach when the label shows only part of it.
    label->setToolTip(text);
    row->addWidget(label, 1);
    // The limit covers the whole chip, margins and icon included. With margins of 10 and 12, a 16
    // pixel icon and 6 of spacing, 376 of the 420 pixels are left for the text.
    chip->setMaximumWidth(kChipWidth);
    return chip;
}

// Has no thickness of its own: whoever places the line must fix one side to 1 pixel, the height
// for a horizontal rule or the width for a vertical one. The frame shape is off so that only the
// surface colour is drawn.
QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    theme::setSurface(line, theme::Surface::Divider);
    return line;
}

// The value label is made by the caller, who can keep the pointer and change the text later. The
// tile becomes its parent once the label is in the layout.
QWidget* contextTile(const QString& title, QLabel* value) {
    auto* tile = new QWidget;
    QVBoxLayout* layout = column(tile, 4);
    layout->addWidget(theme::label(title, TextRole::Caption, Tone::Secondary));
    layout->addWidget(value);
    return tile;
}

} // namespace

QWidget* welcomeCard(const dashboard::DashboardData& data) {
    // A plain two-way choice: each role that is not a teacher's gets the administrators' greeting,
    // text and button.
    const bool teacher = rules::isTeacher(data.role);
    auto* texts = new QWidget;
    QVBoxLayout* layout = column(texts, 6);
    layout->addWidget(theme::label(
        (teacher ? QStringLiteral("Welcome back, ") : QStringLiteral("Good to see you, ")) +
            data.userName,
        TextRole::Title));
    layout->addWidget(theme::label(
        data.schoolName + (teacher ? QStringLiteral(" · Your teaching workspace is ready.")
                                   : QStringLiteral(" · Here is what needs attention across the "
                                                    "school.")),
        TextRole::Body, Tone::Secondary));
    QPushButton* go = teacher ? routeButton(QStringLiteral("Open workspace"),
                                            paths::teacherWorkspace, theme::ButtonStyle::Filled)
                              : routeButton(QStringLiteral("Academic setup"), paths::assessments,
                                            theme::ButtonStyle::Filled);
    auto* row = new ResponsiveRow(kWelcomeBeside, 16);
    // The texts take the spare width and the button keeps its own, centred against them when the
    // two stand side by side.
    row->addPart(texts, 1);
    row->addPart(go, 0, Qt::AlignVCenter);
    return card(row);
}

QWidget* profileCard(const dashboard::DashboardData& data) {
    // A load without a school record gives an empty object, so the lookups below need no check of
    // their own. The name does not depend on it, as it comes from data.schoolName.
    const QJsonObject school = data.school.value_or(QJsonObject());
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 12);

    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    head->addWidget(new SchoolLogo(school, kLogoSize), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new ClampedLabel(data.schoolName, 2);
    theme::setTextRole(name, TextRole::Title);
    names->addWidget(name);
    const QString code = rules::schoolField(school, QStringLiteral("school_code"));
    if (!code.isEmpty())
        names->addWidget(theme::label(QStringLiteral("School code: ") + code, TextRole::BodySmall,
                                      Tone::Secondary));
    const QString place = rules::districtLine(school);
    if (!place.isEmpty())
        names->addWidget(theme::label(place, TextRole::BodySmall, Tone::Secondary));
    // Takes up the height left over beside a taller logo, so the name and the lines under it stay
    // together at the top.
    names->addStretch(1);
    head->addLayout(names, 1);
    layout->addLayout(head);

    // The order is the order of the chips. A contact with an empty value is skipped, so the chips
    // close up without a gap.
    const QList<std::pair<QString, QString>> contacts{
        {QStringLiteral("location_on"), rules::schoolField(school, QStringLiteral("address"))},
        {QStringLiteral("phone"), rules::schoolField(school, QStringLiteral("phone"))},
        {QStringLiteral("email"), rules::schoolField(school, QStringLiteral("email"))}};
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    for (const auto& [icon, value] : contacts)
        if (!value.isEmpty())
            flow->addWidget(contactChip(icon, value));
    // Counting the flow's items tells whether any contact had a value. The rule and the chips are
    // added together, so a school without contacts gets no lone line and no extra spacing.
    if (flow->count() > 0) {
        QFrame* line = separator();
        line->setFixedHeight(1);
        layout->addWidget(line);
        layout->addWidget(chips);
    } else {
        // The chips' widget has entered no layout on this branch and has no parent, so nothing
        // else would free it. Its flow layout goes with it.
        delete chips;
    }
    // The left alignment keeps the button at its own width; without it the column would stretch
    // the button across the card.
    if (rules::isAdmin(data.role))
        layout->addWidget(routeButton(QStringLiteral("Edit school details"), paths::settings,
                                      theme::ButtonStyle::Outlined),
                          0, Qt::AlignLeft);
    return card(content);
}

// The labels are made first, without a parent, and get one when contextTile() puts them in a
// layout, so the members stay valid as long as the card does. They are blank until the first
// setLabels(), which the owner has to call after building the card.
AcademicContextCard::AcademicContextCard(QWidget* parent)
    : QWidget(parent)
    , m_year(theme::label({}, TextRole::Subtitle))
    , m_term(theme::label({}, TextRole::Subtitle))
    , m_week(theme::label({}, TextRole::Subtitle)) {
    auto* row = new ResponsiveRow(kContextBeside, 16);
    QFrame* lines[]{separator(), separator()};
    row->addPart(contextTile(QStringLiteral("Academic year"), m_year), 1);
    row->addPart(lines[0], 0);
    row->addPart(contextTile(QStringLiteral("Current term"), m_term), 1);
    row->addPart(lines[1], 0);
    row->addPart(contextTile(QStringLiteral("GES academic week"), m_week), 1);
    // The same two lines serve both arrangements, upright between tiles side by side and flat
    // between stacked ones. The array is captured by value because it is a local of the
    // constructor, while the callback runs again on later resizes.
    row->onArrangementChanged([lines](bool sideBySide) {
        for (QFrame* line : lines) {
            // A fixed width or height sets both minimum and maximum, so the limits of the previous
            // arrangement have to be lifted first. Otherwise a line that was 1 pixel high while
            // stacked would also become 1 pixel wide side by side, and shrink to a dot.
            line->setMinimumSize(0, 0);
            line->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (sideBySide)
                line->setFixedWidth(1);
            else
                line->setFixedHeight(1);
        }
    });
    auto* layout = column(this, 0);
    layout->addWidget(card(row));
}

// Changes only the three texts and leaves the card in place. DashboardPage::tick() relies on this
// to move the week on each minute without rebuilding the page, which would throw away the state of
// the other cards.
void AcademicContextCard::setLabels(const QString& year, const QString& term, const QString& week) {
    m_year->setText(year);
    m_term->setText(term);
    m_week->setText(week);
}

QWidget* adminWorkspace(const dashboard::DashboardCounts& counts) {
    auto* workspace = new QWidget;
    QVBoxLayout* layout = column(workspace, 18);
    // The steps go from two columns straight to four: three would leave the fourth card alone in a
    // second row.
    layout->addWidget(grid(
        ColumnGridLayout::thresholds({{kMetricsFour, 4}, {kMetricsTwo, 2}}), 14,
        {metricCard(QStringLiteral("Students"), counts.students, QStringLiteral("Active learners")),
         metricCard(QStringLiteral("Teachers"), counts.teachers, QStringLiteral("Teaching staff")),
         metricCard(QStringLiteral("Classes"), counts.classes, QStringLiteral("Active classes")),
         metricCard(QStringLiteral("Subjects"), counts.subjects,
                    QStringLiteral("Active subjects"))}));
    layout->addWidget(quickActions());
    layout->addWidget(attentionCentre(counts));
    layout->addWidget(commandCentre());
    return workspace;
}

QWidget* teacherWorkspace(const dashboard::DashboardData& data) {
    auto* workspace = new QWidget;
    QVBoxLayout* layout = column(workspace, 18);
    // These are the same two fields that adminWorkspace() shows as the school's totals. Only the
    // captions differ, so the scope of the numbers is whatever the load counted for this role.
    layout->addWidget(grid(ColumnGridLayout::thresholds({{kTeacherMetricsTwo, 2}}), 14,
                           {metricCard(QStringLiteral("My classes"), data.counts.classes,
                                       QStringLiteral("Assigned classes")),
                            metricCard(QStringLiteral("My subjects"), data.counts.subjects,
                                       QStringLiteral("Assigned subjects"))}));

    auto* assignments = new QWidget;
    QVBoxLayout* list = column(assignments, 12);
    auto* heading =
        new GlassSectionHeader(QStringLiteral("My teaching assignments"),
                               rules::assignmentsSubtitle(data.assignments.size()),
                               routeButton(QStringLiteral("Workspace"), paths::teacherWorkspace,
                                           theme::ButtonStyle::Outlined));
    heading->setTrailingUnderBelow(kAssignmentsHeadingBeside);
    list->addWidget(heading);
    QList<QWidget*> cards;
    // Stops at the shorter of the list and the limit, so a list of three gives three cards and an
    // empty one gives none.
    for (qsizetype i = 0; i < data.assignments.size() && i < kShownAssignments; ++i) {
        // An entry that is not a JSON object becomes an empty one, and its card is still drawn
        // with what the rules return for missing fields.
        const QJsonObject assignment = data.assignments.at(i).toObject();
        auto* content = new QWidget;
        QVBoxLayout* texts = column(content, 2);
        texts->addWidget(theme::label(rules::assignmentClass(assignment), TextRole::BodyStrong));
        texts->addWidget(theme::label(rules::assignmentDetail(assignment), TextRole::BodySmall,
                                      Tone::Secondary));
        // A plain card without a tap; the heading's button is the way on to the workspace.
        cards.append(card(content));
    }
    // Without assignments only the heading is left, with the subtitle for a count of zero.
    if (!cards.isEmpty())
        list->addWidget(grid(ColumnGridLayout::thresholds({{kAssignmentsTwo, 2}}), 12, cards));
    layout->addWidget(assignments);
    layout->addWidget(attentionCentre(data.counts));
    return workspace;
}

} // namespace velmora::app::dashboard_cards
