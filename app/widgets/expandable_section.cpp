/*
 * Stacks a clickable heading over a body and shows or hides that body. A left click released on
 * the heading goes through setExpanded, which changes the flag, the chevron and the body's
 * visibility together and then emits expandedChanged. The constructor sets the closed look
 * directly, so no signal is sent for it.
 */
#include "app/widgets/expandable_section.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QPixmap chevron(bool open) {
    return theme::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                       theme::toneColour(theme::Tone::Secondary))
        .pixmap(24, 24);
}

} // namespace

// The clickable heading: a click anywhere on it (its texts pass clicks on) toggles the section.
class ExpandableSection::Heading : public QWidget {
public:
    explicit Heading(ExpandableSection* section)
        : m_section(section) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from passing to the parent, so the matching release arrives
    // here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release after dragging off the heading changes nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_section->setExpanded(!m_section->isExpanded());
    }

private:
    ExpandableSection* m_section;
};

ExpandableSection::ExpandableSection(const QString& title, const QString& subtitle, QWidget* body,
                                     QWidget* parent)
    : QWidget(parent)
    , m_body(body)
    , m_subtitle(theme::label(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary))
    , m_chevron(new QLabel) {
    auto* heading = new Heading(this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, theme::TextRole::Subtitle));
    texts->addWidget(m_subtitle);
    auto* headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->addLayout(texts, 1);
    headingLayout->addWidget(m_chevron, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(heading);
    // The layout makes the body a child of this section, which then owns it; body must not be
    // null.
    layout->addWidget(m_body);
    m_chevron->setPixmap(chevron(false));
    m_body->setVisible(false);
}

void ExpandableSection::setExpanded(bool expanded) {
    // Setting the present state again emits nothing, which also stops a slot that calls back with
    // the same value.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_chevron->setPixmap(chevron(expanded));
    m_body->setVisible(expanded);
    // Emitted last, so slots find the new state already in place.
    emit expandedChanged(expanded);
}

void ExpandableSection::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
}

} // namespace velmora::app
