/*
 * Builds the metric cards and the rows for titles and loans out of plain widgets. titleRow and
 * loanRow work out the icon, its tone, the texts and the actions from the JSON they get, then pass
 * them to the shared row helper, which lays them out for a wide or a narrow page. Nothing here
 * keeps state: a changed title or loan needs a new row, and presses go to the work the caller
 * passes in.
 */
#include "app/features/library/library_views.h"

#include "app/core/common/row_values.h"
#include "app/core/library/library_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora::app::library_views {

namespace {

// The icon, the bold first line and the grey second line, then the actions beside or under them.
QWidget* row(const QString& iconName, theme::Tone iconTone, const QString& first,
             const QString& second, const QList<QWidget*>& actions, bool wide) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ClampedLabel(first, 2);
    theme::setTextRole(title, theme::TextRole::BodyStrong);
    texts->addWidget(title);
    if (!second.isEmpty())
        texts->addWidget(theme::label(second, theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* details = new QHBoxLayout;
    details->setSpacing(12);
    details->addWidget(theme::iconLabel(iconName, theme::toneColour(iconTone), 22, 36), 0,
                       Qt::AlignTop);
    // The stretch gives the texts the width that the icon leaves.
    details->addLayout(texts, 1);

    auto* buttons = new QWidget;
    if (wide) {
        auto* beside = new QHBoxLayout(buttons);
        beside->setContentsMargins(0, 0, 0, 0);
        beside->setSpacing(8);
        for (QWidget* action : actions)
            beside->addWidget(action, 0, Qt::AlignVCenter);
    } else {
        // Under the texts, wrapping onto a further line where the row is too narrow for all.
        auto* under = new FlowLayout(buttons, 8);
        // The left margin of 48 is the icon's 36 plus the spacing of 12, so the actions start
        // under the texts and not under the icon.
        under->setContentsMargins(48, 0, 0, 0);
        for (QWidget* action : actions)
            under->addWidget(action);
    }

    auto* line = new QWidget;
    // One box layout serves both forms, since only its direction and spacing differ. The stretch
    // on the details pushes the actions to the far end of a wide row.
    auto* layout = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, line);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(wide ? 16 : 8);
    layout->addLayout(details, 1);
    layout->addWidget(buttons);
    return line;
}

QPushButton* action(const QString& text, const PressWork& onClick) {
    QPushButton* button = theme::button(text, theme::ButtonStyle::Outlined);
    sendOnPress(button, onClick);
    return button;
}

} // namespace

// The caller makes the value label and can keep the pointer to change its text later. The layout
// gives the label to the card, so it is deleted with the card and each card needs a label of its
// own.
QWidget* metricCard(const QString& iconName, const QString& label, QLabel* value) {
    auto* inner = new QWidget;
    auto* layout = new QHBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel* icon = theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 22, 44);
    theme::setSurface(icon, theme::Surface::Avatar);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary));
    texts->addWidget(value);
    layout->addLayout(texts, 1);
    return paddedCard(inner, 16);
}

QWidget* titleRow(const QJsonObject& title, bool wide, const PressWork& edit,
                  const PressWork& toggleActive) {
    // The icon depends on free copies alone, whereas "Archive" or "Restore" depends on isActive:
    // an archived title with 2 free copies shows the book and "Restore".
    const bool onShelf = library::countOf(title, QStringLiteral("available_copies")) >= 1;
    QLabel* chip = parts::tag(library::availabilityText(title));
    QPushButton* editButton = action(QStringLiteral("Edit"), edit);
    QPushButton* toggle =
        action(library::isActive(title) ? QStringLiteral("Archive") : QStringLiteral("Restore"),
               toggleActive);
    return row(onShelf ? QStringLiteral("menu_book") : QStringLiteral("lock"),
               onShelf ? theme::Tone::Accent : theme::Tone::Secondary,
               textOf(title.value(QStringLiteral("title"))), library::titleDetails(title),
               {chip, editButton, toggle}, wide);
}

QWidget* loanRow(const QJsonObject& loan, const QDate& today, bool wide,
                 const PressWork& giveBack) {
    // The same date decides both the overdue look and the status text, so the two are judged by
    // one day.
    const bool overdue = library::isOverdue(loan, today);
    const QString status = library::loanStatusLabel(loan, today);
    QLabel* chip = parts::tag(status);
    if (overdue)
        theme::setTone(chip, theme::Tone::Error);
    QList<QWidget*> actions{chip};
    // The button depends on the wording that loanStatusLabel returns. If "Returned" is reworded
    // there, this test must change with it, or returned loans get a "Return" button.
    if (status != QLatin1String("Returned"))
        actions.append(action(QStringLiteral("Return"), giveBack));
    return row(overdue ? QStringLiteral("warning") : QStringLiteral("assignment_return"),
               overdue ? theme::Tone::Error : theme::Tone::Accent, library::loanTitle(loan),
               library::loanDetails(loan), actions, wide);
}

} // namespace velmora::app::library_views
