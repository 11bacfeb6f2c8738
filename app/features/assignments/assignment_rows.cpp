/*
 * Builds the widgets that show assignments: a card with a number and its label, and a row for one
 * assignment in a wide or a narrow form. Both row forms take their texts from the same rules
 * functions and share the avatar and remove button helpers. The functions keep no state, and the
 * widgets come back without a parent, so the caller has to place them in a layout or otherwise own
 * them.
 */
#include "app/features/assignments/assignment_rows.h"

#include "app/core/assignments/assignment_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::assignment_rows {

namespace {

namespace rules = assignments::assignment_rules;

// The fixed square gives each avatar the same width, so the texts of rows below one another start
// at the same position.
QLabel* avatar(const QString& name) {
    QLabel* letter = theme::label(rules::avatarLetter(name), theme::TextRole::BodyStrong,
                                  theme::Tone::Accent, false);
    theme::setSurface(letter, theme::Surface::Avatar);
    letter->setAlignment(Qt::AlignCenter);
    letter->setFixedSize(40, 40);
    return letter;
}

QToolButton* removeButton(std::function<void()> remove) {
    QToolButton* button = parts::iconButton(
        QStringLiteral("delete_outline"), QStringLiteral("Remove assignment"), theme::Tone::Error);
    // The button is both sender and context, so the callback is released with it and cannot run
    // after the row is gone. The callback must not be empty, since calling an empty std::function
    // throws.
    QObject::connect(button, &QToolButton::clicked, button, std::move(remove));
    return button;
}

} // namespace

QWidget* statistic(const QString& label, int value) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(theme::label(QString::number(value), theme::TextRole::Headline,
                                   theme::Tone::Accent, false));
    column->addWidget(theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The minimum is set on the content, not on the card around it, so a short number with a short
    // label still gets a card of reasonable width.
    content->setMinimumWidth(120);
    return paddedCard(content, 16);
}

// The callback is moved into the button in either form. That is sound because the wide form
// returns before the narrow code is reached, so remove is moved from only once per call.
QWidget* assignmentRow(const QJsonObject& row, bool narrow, std::function<void()> remove) {
    const QString teacher = rules::teacherName(row);
    auto* line = new QWidget;
    if (!narrow) {
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(12);
        layout->addWidget(avatar(teacher));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(teacher + QStringLiteral(" · ") + rules::subjectName(row),
                                      theme::TextRole::BodyStrong));
        texts->addWidget(
            theme::label(rules::className(row) + QStringLiteral(" · ") + rules::yearName(row),
                         theme::TextRole::BodySmall, theme::Tone::Secondary));
        // The stretch of 1 gives the texts the spare width, which pushes the remove button to the
        // far edge.
        layout->addLayout(texts, 1);
        layout->addWidget(removeButton(std::move(remove)));
        return line;
    }
    theme::setSurface(line, theme::Surface::OutlinedCard);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(14, 12, 8, 12);
    layout->setSpacing(10);
    // Avatar and button are aligned to the top here, because the texts beside them can take
    // several lines and centring would move them away from the name.
    layout->addWidget(avatar(teacher), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new ClampedLabel(teacher, 2);
    theme::setTextRole(name, theme::TextRole::BodyStrong);
    texts->addWidget(name);
    texts->addWidget(
        theme::label(rules::subjectName(row), theme::TextRole::BodySmall, theme::Tone::Secondary));
    // Class and year are separate tags in a flow layout, so the second can move to a new line when
    // the row is too narrow for both.
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6);
    flow->addWidget(parts::tag(rules::className(row)));
    flow->addWidget(parts::tag(rules::yearName(row)));
    texts->addWidget(chips);
    layout->addLayout(texts, 1);
    layout->addWidget(removeButton(std::move(remove)), 0, Qt::AlignTop);
    return line;
}

} // namespace velmora::app::assignment_rows
