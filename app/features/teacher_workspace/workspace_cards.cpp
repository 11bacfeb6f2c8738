/*
 * Turns assignment rows, tool descriptions and resource rows into the workspace's cards and list
 * rows. Each builder returns a new widget without a parent, which the caller has to place in a
 * layout. Clickable cards get their callback through tappable(), while a resource row gives its
 * delete button the work through sendOnPress(). Nothing here remembers a selection: it comes in as
 * an argument, so showing another choice means building the cards again.
 */
#include "app/features/teacher_workspace/workspace_cards.h"

#include "app/core/common/row_values.h"
#include "app/core/teacher_workspace/workspace_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::workspace_cards {

namespace {

namespace workspace_rules = teacher_workspace::workspace_rules;

constexpr int kToolWidth = 360;
constexpr int kToolHeight = 205;

// Reads the name out of a nested row: with {"classes": {"name": "Form 2"}} and the key "classes"
// the result is "Form 2".
QString joinedName(const QJsonObject& row, const QString& key) {
    return textOf(rowOf(row, key).value(QStringLiteral("name")));
}

// The table is static, so it is built on the first call and reused for later cards. A type code
// missing from it gets the "article" icon, so a new tool still shows one.
QString toolIcon(const QString& typeCode) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("lesson_plan"), QStringLiteral("menu_book")},
        {QStringLiteral("scheme"), QStringLiteral("timeline")},
        {QStringLiteral("worksheet"), QStringLiteral("description")},
        {QStringLiteral("quiz"), QStringLiteral("quiz")},
        {QStringLiteral("marking"), QStringLiteral("checklist")},
        {QStringLiteral("report_comment"), QStringLiteral("rate_review")},
        {QStringLiteral("differentiation"), QStringLiteral("groups")},
        {QStringLiteral("resource"), QStringLiteral("folder_copy")}};
    return icons.value(typeCode, QStringLiteral("article"));
}

// Sets no size, because its two callers need different ones and apply them to the returned card.
GlassCard* tappable(QWidget* content, std::function<void()> tap) {
    GlassCardOptions options;
    options.padding = QMargins(16, 16, 16, 16);
    options.interactive = true;
    options.onTap = std::move(tap);
    auto* card = new GlassCard(content, options);
    // Child widgets without a cursor of their own take their parent's, so the hand also shows over
    // the card's icons and labels.
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

} // namespace

QWidget* responsibilityCard(const QJsonObject& assignment, bool selected,
                            std::function<void()> select) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    QLabel* icon = theme::iconLabel(
        QStringLiteral("class"),
        theme::toneColour(selected ? theme::Tone::Accent : theme::Tone::Secondary), 20, 32);
    // Selection shows in the tile and the check mark as well as in the icon's colour, so it
    // doesn't rest on colour alone.
    if (selected)
        theme::setSurface(icon, theme::Surface::IconTile);
    top->addWidget(icon);
    // Takes up the free width, which keeps the icon at the left and pushes the check mark to the
    // right edge.
    top->addStretch(1);
    if (selected)
        top->addWidget(theme::iconLabel(QStringLiteral("check_circle"),
                                        theme::toneColour(theme::Tone::Accent), 20));
    column->addLayout(top);
    column->addWidget(theme::label(joinedName(assignment, QStringLiteral("classes")),
                                   theme::TextRole::BodyStrong));
    column->addWidget(theme::label(joinedName(assignment, QStringLiteral("subjects")),
                                   theme::TextRole::Body, theme::Tone::Accent));
    column->addWidget(theme::label(joinedName(assignment, QStringLiteral("academic_years")),
                                   theme::TextRole::Caption, theme::Tone::Secondary));
    GlassCard* card = tappable(content, std::move(select));
    // One width for each card, so a long class or subject name can't make its card wider than its
    // neighbours.
    card->setFixedWidth(220);
    // The visible texts sit in child labels, so the card itself needs a name that a screen reader
    // can announce.
    card->setAccessibleName(workspace_rules::assignmentLabel(assignment));
    return card;
}

QWidget* toolCard(const teacher_workspace::TeachingTool& tool, std::function<void()> open) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* icon =
        theme::iconLabel(toolIcon(tool.typeCode), theme::toneColour(theme::Tone::Accent), 24, 44);
    theme::setSurface(icon, theme::Surface::IconTile);
    column->addWidget(icon);
    // Title and description are limited to two and four lines, because the card's height is fixed
    // and longer texts would not fit.
    auto* title = new ClampedLabel(tool.title, 2);
    theme::setTextRole(title, theme::TextRole::BodyStrong);
    column->addWidget(title);
    auto* description = new ClampedLabel(tool.description, 4);
    theme::setTextRole(description, theme::TextRole::BodySmall);
    theme::setTone(description, theme::Tone::Secondary);
    column->addWidget(description);
    // Collects the spare height at the bottom, so cards with short descriptions keep their icon
    // and title at the top.
    column->addStretch(1);
    GlassCard* card = tappable(content, std::move(open));
    // The maximum and the minimum height are both 205, which fixes the height, while the width has
    // only an upper limit of 360 and may shrink in a narrow window.
    card->setMaximumSize(kToolWidth, kToolHeight);
    card->setMinimumHeight(kToolHeight);
    card->setAccessibleName(tool.title);
    return card;
}

// The resource's id isn't read here, so remove must already know which resource it deletes.
QWidget* resourceRow(const QJsonObject& resource, PressWork remove) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(12);
    layout->addWidget(theme::iconLabel(QStringLiteral("description"),
                                       theme::toneColour(theme::Tone::Accent), 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        theme::label(textOf(resource.value(QStringLiteral("title"))), theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(workspace_rules::resourceSubtitle(resource),
                                  theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The stretch of 1 gives the texts all the spare width, which keeps the delete buttons lined
    // up at the right edge whatever the title's length.
    layout->addLayout(texts, 1);
    QToolButton* button = parts::iconButton(QStringLiteral("delete_outline"),
                                            QStringLiteral("Delete resource"), theme::Tone::Error);
    sendOnPress(button, std::move(remove));
    layout->addWidget(button);
    return row;
}

QWidget* noAssignmentsCard() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The alignment keeps the icon at its own size in the middle; without it the layout would
    // stretch the label across the card.
    column->addWidget(
        theme::iconLabel(QStringLiteral("school"), theme::toneColour(theme::Tone::Accent), 32, 48),
        0, Qt::AlignHCenter);
    // Centred within the full width, where it wraps only when the card is narrower than it.
    QLabel* title =
        theme::label(QStringLiteral("No teaching assignments yet"), theme::TextRole::Heading);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* line =
        theme::label(QStringLiteral("Ask a school administrator to assign you to a class "
                                    "and subject before entering marks or creating "
                                    "class-specific resources."),
                     theme::TextRole::Body, theme::Tone::Secondary);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    // Built without tappable(), since this card has nothing to open: it gets no callback and no
    // hand cursor.
    GlassCardOptions options;
    options.padding = QMargins(24, 24, 24, 24);
    return new GlassCard(content, options);
}

} // namespace velmora::app::workspace_cards
