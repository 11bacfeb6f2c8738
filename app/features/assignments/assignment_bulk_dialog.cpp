/*
 * Shows one card per class with a checkable chip per subject, and saves the set of ticked class
 * and subject pairs. m_selection is the single record of what is chosen: it starts from the
 * caller's list, decides which chips begin ticked and is changed only through toggle, which also
 * refreshes the count below the list. Saving copies it and awaits the callback with that copy.
 */
#include "app/features/assignments/assignment_bulk_dialog.h"

#include "app/core/assignments/assignment_rules.h"
#include "app/core/common/row_values.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

namespace rules = assignments::assignment_rules;

// 760 by 600 in a roomy window; narrower or lower windows give the dialog what they can.
QSize dialogArea(const QWidget* parent) {
    // Without a parent the assumed 1100 by 800 window gives the full 760 by 600. A window of 800
    // by 700 gives 800 - 48 = 752 wide and 700 * 0.68 = 476 high.
    const QSize window = parent && parent->window() ? parent->window()->size() : QSize(1100, 800);
    const int width = window.width() > 850 ? 760 : window.width() - 48;
    const int height = window.height() > 780 ? 600 : static_cast<int>(window.height() * 0.68);
    return {width, height};
}

// Changes only the look, not the checked state, so it must be called whenever that state is set or
// toggled. The empty QIcon removes the tick from a chip that is switched off.
void styleChip(QPushButton* chip, bool on) {
    theme::setButtonStyle(chip, on ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
    chip->setIcon(
        on ? theme::icon(QStringLiteral("check"), theme::toneColour(theme::Tone::OnAccent))
           : QIcon());
}

} // namespace

// The selection parameter is moved from in the initialiser list, so the body has to read
// m_selection instead. m_count is created here without text and gets its first text from the
// toggle call at the end.
AssignmentBulkDialog::AssignmentBulkDialog(QWidget* parent, const QString& title,
                                           const QString& yearLine,
                                           QList<AssignmentClassSection> sections,
                                           QStringList selection, Save save)
    : DialogBase(parent, title)
    , m_selection(std::move(selection))
    , m_count(theme::label({}, theme::TextRole::BodyStrong)) {
    const QSize area = dialogArea(parent);
    setPanelMaxWidth(area.width() + 48);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(theme::label(yearLine, theme::TextRole::BodyStrong));
    column->addWidget(theme::label(
        QStringLiteral("Select every class and subject this teacher handles. You can assign one "
                       "teacher to many classes and many subjects in one save."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));

    auto* list = new QWidget;
    auto* classes = new QVBoxLayout(list);
    classes->setContentsMargins(0, 0, 8, 0);
    classes->setSpacing(10);
    if (sections.isEmpty())
        classes->addWidget(theme::label(QStringLiteral("No active classes are available."),
                                        theme::TextRole::Body, theme::Tone::Secondary));
    for (const AssignmentClassSection& section : sections) {
        auto* box = new QWidget;
        theme::setSurface(box, theme::Surface::Tile);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 12, 14, 12);
        boxLayout->setSpacing(8);
        const QString name = textOf(section.schoolClass.value(QStringLiteral("name")));
        boxLayout->addWidget(theme::label(name.isEmpty() ? QStringLiteral("Class") : name,
                                          theme::TextRole::BodyStrong));
        boxLayout->addWidget(theme::label(
            QStringLiteral("Basic ") + textOf(section.schoolClass.value(QStringLiteral("level"))),
            theme::TextRole::Caption, theme::Tone::Secondary));
        // A class without subjects shows a message in place of chips. Pairs of that class already
        // in m_selection are left as they are.
        if (section.subjects.isEmpty()) {
            boxLayout->addWidget(
                theme::label(QStringLiteral("No active subjects are configured for this class."),
                             theme::TextRole::BodySmall, theme::Tone::Error));
        } else {
            auto* chips = new QWidget;
            auto* flow = new FlowLayout(chips, 8);
            const QString classId = textOf(section.schoolClass.value(QStringLiteral("id")));
            for (const QJsonObject& subject : section.subjects) {
                // The key is made from both ids, so the same subject in two classes is two
                // separate choices.
                const QString key =
                    rules::pairKey(classId, textOf(subject.value(QStringLiteral("id"))));
                QPushButton* chip = theme::button(textOf(subject.value(QStringLiteral("name"))),
                                                  theme::ButtonStyle::Outlined);
                chip->setCheckable(true);
                // The state is set before the signal is connected, so building the chips does not
                // run toggle and m_selection keeps the order it came in.
                chip->setChecked(m_selection.contains(key));
                styleChip(chip, chip->isChecked());
                // chip and key are captured by value because both are locals of this loop and are
                // gone by the time a chip is clicked.
                connect(chip, &QPushButton::toggled, this, [this, chip, key](bool on) {
                    styleChip(chip, on);
                    toggle(key, on);
                });
                flow->addWidget(chip);
            }
            boxLayout->addWidget(chips);
        }
        classes->addWidget(box);
    }
    // The stretch takes up spare height, so a few short cards stay together at the top instead of
    // being spread out.
    classes->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The scroll area gets all the remaining height, while the count sits outside it and stays
    // visible however far the list is scrolled.
    column->addWidget(scroll, 1);
    column->addWidget(m_count);
    // With the full area the body is 600 - 160 = 440 high. A window 500 high gives 340 - 160 =
    // 180, which the lower limit raises to 240.
    body->setFixedSize(area.width(), std::max(240, area.height() - 160));
    setContent(body);

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // This outer lambda reads m_selection when it is called, so the copy holds the ticks of that
    // moment and not those from construction.
    QPushButton* saving = addSaveAction(QStringLiteral("Save assignments"), [this, save]() {
        return PageAction(
            [save, chosen = m_selection]() -> QCoro::Task<void> { co_await save(chosen); });
    });
    saving->setDefault(true);
    // An empty key changes no pair and only writes the count, so the label is right before the
    // first click.
    toggle({}, false);
}

// Repeating a call has no further effect: a key already present is not added again, and removeAll
// also clears duplicates that came with the initial selection. The count covers all of
// m_selection, including pairs that have no chip.
void AssignmentBulkDialog::toggle(const QString& key, bool on) {
    if (!key.isEmpty()) {
        if (on && !m_selection.contains(key))
            m_selection.append(key);
        else if (!on)
            m_selection.removeAll(key);
    }
    m_count->setText(rules::selectionText(static_cast<int>(m_selection.size())));
}

} // namespace velmora::app
