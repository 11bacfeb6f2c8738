/*
 * Builds the shared pieces of the support sheets and the clickable entry for one ticket. The free
 * functions return parentless, theme-styled widgets for the caller to place, and sheetHeader() and
 * the entry assemble such pieces into rows. An entry reads its ticket once, in the constructor,
 * and keeps no copy; afterwards it only turns clicks and keys into the clicked() signal, so a
 * changed ticket needs a new entry.
 */
#include "app/widgets/support_sheet_parts.h"

#include "app/core/support/support_records.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_overlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

void showLayoutWidgets(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget and are skipped; widgets inside a nested
        // layout aren't reached.
        if (QWidget* widget = layout->itemAt(i)->widget())
            widget->show();
    }
}

void closeSheet(QWidget* sheet) {
    // Climbs from the parent upwards, so the nearest enclosing overlay is the one dismissed, and
    // just that one when overlays are nested.
    for (QWidget* above = sheet->parentWidget(); above; above = above->parentWidget()) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(above)) {
            overlay->reject();
            return;
        }
    }
    sheet->close();
}

QWidget* grabHandle() {
    auto* grab = new QLabel;
    grab->setFixedSize(44, 5);
    theme::setSurface(grab, theme::Surface::AccentBox);
    return grab;
}

QLabel* supportAvatar(const QString& iconName) {
    QLabel* avatar = theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 22, 44);
    theme::setSurface(avatar, theme::Surface::Avatar);
    return avatar;
}

QLabel* supportTag(const QString& text) {
    QLabel* tag = theme::label(text, theme::TextRole::CaptionStrong, theme::Tone::Accent, false);
    theme::setSurface(tag, theme::Surface::Tag);
    tag->setContentsMargins(8, 2, 8, 2);
    return tag;
}

QPushButton* sheetIconButton(const QString& iconName, const QString& tooltip) {
    QPushButton* button = theme::button(QString(), theme::ButtonStyle::Text);
    button->setIcon(theme::icon(iconName, theme::toneColour(theme::Tone::Secondary)));
    button->setToolTip(tooltip);
    // The button has no text, so assistive tools need a name from elsewhere.
    button->setAccessibleName(tooltip);
    return button;
}

QWidget* sheetHeader(QLabel* avatar, QWidget* titles, const QList<QPushButton*>& buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(avatar, 0, Qt::AlignTop);
    // The titles alone stretch, which pushes the buttons to the right edge; the layout gives the
    // widgets added here to row as their parent.
    layout->addWidget(titles, 1);
    for (QPushButton* button : buttons)
        layout->addWidget(button, 0, Qt::AlignTop);
    return row;
}

SupportTicketEntry::SupportTicketEntry(const QJsonObject& ticket, Look look, QWidget* parent)
    : QWidget(parent) {
    // Urgency changes the surface, the avatar icon and the tags, but a Recent entry shows none of
    // these and looks the same for every priority.
    const bool urgent = support::priorityOf(ticket) == QLatin1String("urgent");
    const bool recent = look == Look::Recent;
    theme::setSurface(this,
                      urgent && !recent ? theme::Surface::DangerBox : theme::Surface::OutlinedCard);
    setCursor(Qt::PointingHandCursor);
    // Lets the entry take focus by Tab as well as by click, which keyPressEvent() depends on.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(support::ticketTitle(ticket));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(supportAvatar(urgent && !recent ? QStringLiteral("priority_high")
                                                   : QStringLiteral("support_agent")),
                   0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    if (recent) {
        // The compact look keeps the title to one line, while the other looks allow it two.
        auto* title = new ElidedLabel(support::ticketTitle(ticket));
        theme::setTextRole(title, theme::TextRole::BodyStrong);
        lines->addWidget(title);
        lines->addWidget(theme::label(support::schoolOf(ticket), theme::TextRole::BodySmall,
                                      theme::Tone::Secondary));
    } else {
        auto* title = new ClampedLabel(support::ticketTitle(ticket), 2);
        theme::setTextRole(title, theme::TextRole::BodyStrong);
        lines->addWidget(title);
        // Only operators see where a ticket comes from; a SchoolUser entry goes straight from
        // title to tags.
        if (look == Look::Operator) {
            auto* origin = new ElidedLabel(support::ticketOrigin(ticket, false));
            theme::setTextRole(origin, theme::TextRole::BodySmall);
            theme::setTone(origin, theme::Tone::Secondary);
            lines->addWidget(origin);
        }
        auto* tags = new QWidget;
        // The tags flow onto further lines when the entry is too narrow for them.
        auto* flow = new FlowLayout(tags, 6);
        flow->addWidget(
            supportTag(support::statusText(ticket.value(QStringLiteral("status")).toString())));
        flow->addWidget(supportTag(support::categoryOf(ticket)));
        if (urgent)
            flow->addWidget(supportTag(QStringLiteral("urgent")));
        lines->addWidget(tags);
    }
    // The text column takes the spare width, which keeps the chevron at the right edge.
    row->addLayout(lines, 1);
    row->addWidget(theme::iconLabel(QStringLiteral("chevron_right"),
                                    theme::toneColour(theme::Tone::Secondary), 22),
                   0, Qt::AlignVCenter);
}

void SupportTicketEntry::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press brings the matching release here; presses of other buttons pass on
    // to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SupportTicketEntry::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the entry emits nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SupportTicketEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    // Keys not used here go on to the base class, so the parent can still act on them.
    QWidget::keyPressEvent(event);
}

} // namespace velmora::app
