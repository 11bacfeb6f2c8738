/*
 * Lays out one teacher as a details part and an actions part in a single box layout whose
 * direction follows the card's own width. The constructor builds both parts with a divider between
 * them and hands the two callbacks to their buttons. Each resize then picks the direction and
 * shows the divider only when the parts are stacked. Long names and subject lists go through a
 * label that shortens its text again whenever its width changes.
 */
#include "app/features/teachers/teacher_staff_card.h"

#include "app/core/staff/teacher_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace velmora::app {

namespace {

// A label of at most two lines, cut with an ellipsis, with the whole text as its tooltip.
class TwoLineLabel : public QLabel {
public:
    TwoLineLabel(const QString& text, theme::TextRole role, theme::Tone tone)
        : m_full(text) {
        theme::setTextRole(this, role);
        if (tone != theme::Tone::Normal)
            theme::setTone(this, tone);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setToolTip(text);
        setText(text);
        // Room for two lines plus 2 pixels: a line spacing of 17 gives 36. The font is read after
        // the text role is set, so a change of font by the role is taken into account.
        setMaximumHeight(QFontMetrics(font()).lineSpacing() * 2 + 2);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Two lines of this width, less a margin for the words that wrap early.
        const QFontMetrics metrics(font());
        // With a width of 200 and an average character of 7 the room is 400 - 42 = 358 pixels. A
        // width of 20 would give -2, which is raised to 0 below. The cut starts from the full text
        // each time, so a wider label gets its words back.
        const int room = 2 * event->size().width() - 6 * metrics.averageCharWidth();
        const QString shown = metrics.elidedText(m_full, Qt::ElideRight, std::max(room, 0));
        // Setting a text asks for a new layout, which can resize the label again; skipping an
        // unchanged text keeps that from repeating.
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};

QLabel* twoLines(const QString& text, theme::TextRole role, theme::Tone tone) {
    return new TwoLineLabel(text, role, tone);
}

} // namespace

TeacherStaffCard::TeacherStaffCard(const QString& name, const QString& role,
                                   const QString& subjects, int assignmentCount, PressWork manage,
                                   PressWork remove, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_divider(parts::divider())
    , m_actions(new QWidget) {
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(14);

    auto* details = new QWidget;
    auto* detailLayout = new QHBoxLayout(details);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(14);
    QLabel* tile = theme::iconLabel(QStringLiteral("person"),
                                    theme::toneColour(theme::Tone::OnAccent), 24, 44);
    theme::setSurface(tile, theme::Surface::BrandBadge);
    detailLayout->addWidget(tile, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // A blank name becomes "Teacher"; any other is shown untrimmed.
    const QString shownName = name.trimmed().isEmpty() ? QStringLiteral("Teacher") : name;
    text->addWidget(twoLines(shownName, theme::TextRole::BodyStrong, theme::Tone::Normal));
    text->addWidget(theme::label(role, theme::TextRole::BodySmall, theme::Tone::Accent));
    text->addWidget(twoLines(subjects, theme::TextRole::BodySmall, theme::Tone::Secondary));
    detailLayout->addLayout(text, 1);

    auto* actionLayout = new QHBoxLayout(m_actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(8);
    actionLayout->addStretch(1);
    if (assignmentCount > 0)
        actionLayout->addWidget(parts::tag(staff::teacher_rules::assignmentBadge(assignmentCount)));
    QPushButton* manageButton =
        theme::button(QStringLiteral("Manage"), theme::ButtonStyle::Outlined);
    QToolButton* removeButton = parts::iconButton(
        QStringLiteral("delete"), QStringLiteral("Remove teacher"), theme::Tone::Error);
    actionLayout->addWidget(manageButton);
    actionLayout->addWidget(removeButton);
    sendOnPress(manageButton, std::move(manage));
    sendOnPress(removeButton, std::move(remove));

    // The order matters: the divider must lie between the two parts when they are stacked. The
    // stretch gives spare width to the details, and adding the widgets makes the card their
    // parent.
    m_layout->addWidget(details, 1);
    m_layout->addWidget(m_divider);
    m_layout->addWidget(m_actions);
    // Matches the initial left-to-right direction until the first resize decides.
    m_divider->hide();
}

void TeacherStaffCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measured on the card, not the window: 639 stacks the parts, 640 puts them side by side.
    const bool sideBySide = event->size().width() >= 640;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_divider->setVisible(!sideBySide);
}

} // namespace velmora::app
