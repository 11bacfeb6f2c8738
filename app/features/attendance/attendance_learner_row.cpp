/*
 * Builds one learner's row and keeps its chips as a plain display of what the owner last set. A
 * tap emits statusChosen and leaves the chips as they were, until the owner answers through
 * showStatus.
 */
#include "app/features/attendance/attendance_learner_row.h"

#include "app/core/attendance/attendance_rules.h"
#include "app/theme/styles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora::app {

namespace {

constexpr int wideFrom = 640;
constexpr int chipsWidth = 300;

} // namespace

AttendanceLearnerRow::AttendanceLearnerRow(const QString& name, const QString& code,
                                           QWidget* parent)
    : QWidget(parent) {
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(theme::label(name, theme::TextRole::BodyStrong));
    if (!code.isEmpty())
        names->addWidget(theme::label(code, theme::TextRole::BodySmall, theme::Tone::Secondary));

    m_chips = new QWidget;
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (const QString& status : attendance::statusChoices) {
        QPushButton* chip = theme::button(status, theme::ButtonStyle::Outlined);
        chip->setCheckable(true);
        chip->setAccessibleName(name + QLatin1Char(' ') + status);
        // A tap on the selected chip asks again; the page decides what is selected.
        connect(chip, &QPushButton::clicked, this, [this, chip, status] {
            // Qt toggles a checkable button before it emits clicked, so this flips it back. With
            // "late" shown, a tap on "present" checks it, this line unchecks it, and "late" stays
            // selected until showStatus is called.
            chip->setChecked(!chip->isChecked());
            emit statusChosen(status);
        });
        chips->addWidget(chip);
        m_buttons.append(chip);
    }
    chips->addStretch(1);

    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 10, 0, 10);
    m_layout->setSpacing(10);
    m_layout->addLayout(names, 1);
    m_layout->addWidget(m_chips);
}

void AttendanceLearnerRow::showStatus(const QString& status) {
    // Relies on m_buttons having the order of statusChoices, as built in the constructor. A status
    // outside the choices unchecks every chip.
    for (int index = 0; index < m_buttons.size(); ++index)
        m_buttons.at(index)->setChecked(attendance::statusChoices.at(index) == status);
}

void AttendanceLearnerRow::setMarkable(bool markable) {
    for (QPushButton* chip : m_buttons)
        chip->setEnabled(markable);
}

void AttendanceLearnerRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of exactly 640 is already wide. Equal minimum and maximum widths then line the chips
    // up from row to row.
    const bool wide = width() >= wideFrom;
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(wide ? 24 : 10);
    m_chips->setMinimumWidth(wide ? chipsWidth : 0);
    m_chips->setMaximumWidth(wide ? chipsWidth : QWIDGETSIZE_MAX);
}

} // namespace velmora::app
