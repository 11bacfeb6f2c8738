/*
 * Builds the cards of the assessment periods page from the values passed in, without reading or
 * storing anything. The period card takes its class level from the period and derives key phase
 * and curriculum from it, while its status selects the pill's tone and an explanatory chip. Button
 * presses go back to the caller through the functions in PeriodActions. Each function returns a
 * new widget without a parent, which the caller places in a layout.
 */
#include "app/features/assessments/assessments_views.h"

#include "app/core/assessment/assessments_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app::assessments_views {

namespace rules = assessment::assessments_rules;

namespace {

// The tags sit in a flow layout, 8 pixels apart, so they move onto further lines instead of
// forcing the card wider.
QWidget* chips(const QStringList& texts) {
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : texts)
        flow->addWidget(parts::tag(text));
    return holder;
}

// Matches the exact lower-case status. Anything unknown, an empty status included, falls through
// to the Secondary tone, so a new status still gets a pill.
theme::Tone statusTone(const QString& status) {
    if (status == QLatin1String("open"))
        return theme::Tone::Accent;
    if (status == QLatin1String("approved"))
        return theme::Tone::Success;
    return status == QLatin1String("submitted") ? theme::Tone::Warning : theme::Tone::Secondary;
}

} // namespace

QWidget* countCard(const QString& label, int value, const QString& iconName) {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(theme::icon(iconName, theme::toneColour(theme::Tone::Accent)).pixmap(24, 24));
    layout->addWidget(icon);
    layout->addWidget(theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(theme::label(QString::number(value), theme::TextRole::Headline));
    return new GlassCard(inner,
                         GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
}

// All texts are fixed here. The 30% and 70% shares appear again as a chip in periodCard(), so both
// places have to change together.
QWidget* curriculumCard() {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        theme::label(QStringLiteral("NaCCA standards-based assessment"), theme::TextRole::Heading));
    layout->addWidget(theme::label(
        QStringLiteral("Velmora separates the national curriculum framework by key phase, "
                       "captures curriculum-standard references in every blueprint, and keeps "
                       "the 30% Internal Assessment Score + 70% End-of-Term Examination model "
                       "explicit."),
        theme::TextRole::Body, theme::Tone::Secondary));
    layout->addWidget(
        chips({QStringLiteral("B2–B3 · Standards-Based Curriculum (SBC)"),
               QStringLiteral("B4–B6 · Standards-Based Curriculum (SBC)"),
               QStringLiteral("B7–B9 · Common Core Programme (CCP)"),
               QStringLiteral("6 core competences"), QStringLiteral("AfL · AaL · AoL")}));
    return new GlassCard(inner,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

// Expects a row with its related records nested in it: subjects, classes and terms, with
// academic_years inside the term. A missing term becomes an empty object, so the lookups below it
// still work.
QWidget* periodCard(const QJsonObject& period, PeriodActions actions) {
    const QString status = period.value(QStringLiteral("status")).toString();
    const int level = rules::classLevel(period);
    const QJsonObject term = period.value(QStringLiteral("terms")).toObject();

    auto* details = new QWidget;
    auto* detailLayout = new QVBoxLayout(details);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // The stretch of 1 gives the title all the spare width. The pill has none, so it keeps its own
    // size at the right, level with the top of a taller title.
    titleRow->addWidget(theme::label(rules::nameOf(period.value(QStringLiteral("subjects"))) +
                                         QStringLiteral(" · ") +
                                         rules::nameOf(period.value(QStringLiteral("classes"))),
                                     theme::TextRole::BodyStrong),
                        1);
    titleRow->addWidget(new StatusPill(status, statusTone(status)), 0, Qt::AlignTop);
    detailLayout->addLayout(titleRow);
    detailLayout->addWidget(
        theme::label(QStringList{rules::nameOf(term),
                                 rules::nameOf(term.value(QStringLiteral("academic_years"))),
                                 rules::keyPhase(level)}
                         .join(QStringLiteral(" · ")),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The level chooses the first chip and the status the last; the middle one is the same for
    // each period.
    detailLayout->addWidget(chips({rules::curriculum(level), QStringLiteral("30% IAS + 70% ETES"),
                                   rules::statusExplanation(status)}));

    auto* buttons = new QWidget;
    // On one line beside the details; wrapping onto further lines when stacked on a narrow page,
    // where the row may give them less than that one line.
    auto* buttonRow = new FlowLayout(buttons, 8);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The pairs hold copies of the functions, in the order in which the buttons appear. To add a
    // button, add an entry here and its function in PeriodActions.
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"NaCCA blueprint", actions.blueprint},
        {"Enter marks", actions.marks},
        {"Results", actions.results},
    };
    for (const auto& [text, action] : entries) {
        QPushButton* button = theme::button(QString::fromUtf8(text), theme::ButtonStyle::Outlined);
        // connect() stores its own copy of the function, so the click works after this function
        // has returned. The button as context ends the connection along with it. All three
        // functions must be set, as calling an empty std::function throws.
        QObject::connect(button, &QPushButton::clicked, button, action);
        buttonRow->addWidget(button);
    }

    auto* card = new QWidget;
    theme::setSurface(card, theme::Surface::Tile);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    // Side by side while the card, with its padding, is at least 720 pixels wide.
    layout->addWidget(new AdaptiveRow({details, buttons}, 720 - 28));
    return card;
}

} // namespace velmora::app::assessments_views
