/*
 * Builds the card of one academic year from its JSON object and wires its buttons to the callbacks
 * it is given. The terms array goes through yearTerms, whose result drives the rest: its rows
 * become one line per term, and its missing names decide whether a notice and a create button
 * appear. The card stores and changes nothing itself, so after an action the caller has to build a
 * new card to show the new state.
 */
#include "app/features/settings/academic_year_card.h"

#include "app/core/school/settings_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QWidget* termRow(const QJsonObject& term, const YearCardActions& actions) {
    auto* row = new QWidget;
    theme::setSurface(row, theme::Surface::Tile);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        theme::label(term.value(QStringLiteral("name")).toString(), theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(school::settings_rules::termDates(term),
                                  theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    QToolButton* edit = parts::iconButton(QStringLiteral("edit_calendar"),
                                          QStringLiteral("Edit dates"), theme::Tone::Accent);
    // The lambda holds its own copies of the callback and the term, because both references may be
    // gone by the time of the click. With row as the context object, the connection ends when the
    // row is destroyed. editTerm must hold a function, as calling an empty one throws.
    QObject::connect(edit, &QToolButton::clicked, row,
                     [editTerm = actions.editTerm, term] { editTerm(term); });
    layout->addWidget(edit, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

QWidget* academicYearCard(const QJsonObject& year, const YearCardActions& actions) {
    // A year without the is_current flag counts as not current and so gets the "Set active"
    // button.
    const bool current = year.value(QStringLiteral("is_current")).toBool();
    const QJsonArray terms = year.value(QStringLiteral("terms")).toArray();
    const school::settings_rules::YearTerms shown = school::settings_rules::yearTerms(terms);

    auto* card = new QWidget;
    theme::setSurface(card, theme::Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(theme::iconLabel(
        current ? QStringLiteral("radio_button_checked") : QStringLiteral("calendar_today"),
        theme::toneColour(current ? theme::Tone::Success : theme::Tone::Accent)));
    header->addWidget(
        theme::label(year.value(QStringLiteral("name")).toString(), theme::TextRole::Subtitle), 1);
    if (current) {
        header->addWidget(new StatusPill(QStringLiteral("ACTIVE"), theme::Tone::Success));
    } else {
        auto* activate = theme::button(QStringLiteral("Set active"), theme::ButtonStyle::Outlined);
        // The connection keeps a copy of the callback, so actions need not outlive this call. The
        // callback takes no argument, and the button's checked flag is dropped.
        QObject::connect(activate, &QPushButton::clicked, card, actions.makeCurrent);
        header->addWidget(activate);
    }
    layout->addLayout(header);

    auto* termsLine = new QHBoxLayout;
    auto* termTexts = new QVBoxLayout;
    termTexts->setSpacing(2);
    termTexts->addWidget(theme::label(QStringLiteral("Terms"), theme::TextRole::BodyStrong));
    termTexts->addWidget(theme::label(QStringLiteral("Configure Term 1, Term 2 and Term 3 dates."),
                                      theme::TextRole::BodySmall, theme::Tone::Secondary));
    termsLine->addLayout(termTexts, 1);
    if (!shown.missing.isEmpty()) {
        auto* create =
            theme::button(QStringLiteral("Create missing terms"), theme::ButtonStyle::Text);
        QObject::connect(create, &QPushButton::clicked, card, actions.createMissingTerms);
        termsLine->addWidget(create, 0, Qt::AlignVCenter);
    }
    layout->addLayout(termsLine);

    if (!shown.missing.isEmpty()) {
        // Three missing names mean that none of the standard terms is there, which gets a sentence
        // of its own. With fewer, the names are listed: missing names A and B give "Missing: A,
        // B".
        const QString notice =
            shown.missing.size() == 3
                ? QStringLiteral("This academic year has no terms yet.")
                : QStringLiteral("Missing: ") + shown.missing.join(QStringLiteral(", "));
        QLabel* warning = theme::label(notice, theme::TextRole::BodySmall, theme::Tone::Warning);
        layout->addWidget(warning);
    }
    // This looks at the stored array itself, not at the missing names.
    if (terms.isEmpty())
        layout->addWidget(
            theme::label(QStringLiteral("No terms are configured for this academic year."),
                         theme::TextRole::BodySmall, theme::Tone::Secondary));
    for (const QJsonObject& term : shown.rows)
        layout->addWidget(termRow(term, actions));
    return card;
}

} // namespace velmora::app
