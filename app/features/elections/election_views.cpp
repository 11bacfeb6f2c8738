/*
 * Builds the widgets for one election from its JSON detail. electionSection() lays out the
 * heading, the actions, a card for each position, the voter register and the history, with
 * statusActions(), positionCard() and candidateRow() supplying the parts. The status text decides
 * which buttons and figures exist, while busy and canWrite decide whether the buttons are enabled.
 * Nothing is changed here: clicks go to the callbacks in ElectionControls, and a new state is
 * shown by building the section again.
 */
#include "app/features/elections/election_views.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_outcome.h"
#include "app/core/elections/election_records.h"
#include "app/features/elections/election_photo.h"
#include "app/features/elections/voter_register.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using elections::electionRows;
using elections::isExactlyTrue;

QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// The button is also the context object of the connection, so the callback is released along with
// the button. The icon colour follows the style, because a filled button needs the colour meant
// for an accent background.
QPushButton* control(const QString& text, theme::ButtonStyle style, bool enabled,
                     std::function<void()> run, const QString& icon = {}) {
    QPushButton* button = theme::button(text, style);
    if (!icon.isEmpty())
        button->setIcon(theme::icon(icon, theme::toneColour(style == theme::ButtonStyle::Filled
                                                                ? theme::Tone::OnAccent
                                                                : theme::Tone::Accent)));
    button->setEnabled(enabled);
    QObject::connect(button, &QPushButton::clicked, button, std::move(run));
    return button;
}

// A decided post reads as done; a runoff still to hold as something to put right; no votes at all
// as a plain fact.
theme::Tone outcomeTone(const QList<QJsonObject>& candidates, bool mainAndAssistant) {
    switch (elections::electionOutcomeKind(candidates, mainAndAssistant)) {
    case elections::OutcomeKind::Decided:
        return theme::Tone::Success;
    case elections::OutcomeKind::Runoff:
        return theme::Tone::Warning;
    case elections::OutcomeKind::NoVotes:
        break;
    }
    return theme::Tone::Secondary;
}

// positionCard() casts this widget's layout to QVBoxLayout without a check, so the layout type
// here and that cast have to change together.
QWidget* card() {
    auto* box = new QWidget;
    theme::setSurface(box, theme::Surface::Card);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    return box;
}

// A draft gets the register refresh, code generation and opening. An open election gets code
// generation, closing and the phone link. A closed one gets printing alone.
QWidget* statusActions(const QString& status, bool busy, bool canWrite, const ElectionControls& c) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 10);
    const bool change = !busy && canWrite;
    using Style = theme::ButtonStyle;
    if (status == QLatin1String("draft"))
        flow->addWidget(control(QStringLiteral("Refresh voter register"), Style::Outlined, change,
                                c.refreshRegister, QStringLiteral("sync")));
    // Tested as "not closed" because codes can be generated both before and during voting.
    if (status != QLatin1String("closed"))
        flow->addWidget(control(QStringLiteral("Generate unissued codes"), Style::Outlined, change,
                                c.issueCodes, QStringLiteral("vpn_key")));
    // The handler copies the controls, since the reference passed in belongs to the caller and may
    // be gone when the button is clicked. The word sent names the action, not the status that
    // follows: "close" is sent, whereas the status is "closed".
    if (status == QLatin1String("draft"))
        flow->addWidget(control(
            QStringLiteral("Open voting"), Style::Filled, change,
            [c] { c.setState(QStringLiteral("open")); }, QStringLiteral("how_to_vote")));
    if (status == QLatin1String("open")) {
        flow->addWidget(control(
            QStringLiteral("Close voting"), Style::Filled, change,
            [c] { c.setState(QStringLiteral("close")); }, QStringLiteral("lock")));
        flow->addWidget(control(QStringLiteral("Prepare voting phone"), Style::Outlined, change,
                                c.preparePhone, QStringLiteral("phone_android")));
    }
    // Depends on busy alone, so an administrator without write access can still print the results.
    if (status == QLatin1String("closed"))
        flow->addWidget(control(QStringLiteral("Print final results"), Style::Outlined, !busy,
                                c.printResults, QStringLiteral("print")));
    return row;
}

// One candidate's tile. Votes are added once the election is closed, and Edit and Remove exist in
// a draft only, so an open election shows just photo and name.
QWidget* candidateRow(const QJsonObject& position, const QJsonObject& candidate,
                      const QString& status, bool busy, bool canWrite, const ElectionControls& c) {
    auto* box = new QWidget;
    theme::setSurface(box, theme::Surface::Tile);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(electionPhoto(candidate.value(QStringLiteral("photo_base64")), 48));
    line->addWidget(theme::label(field(candidate, "full_name"), theme::TextRole::BodyStrong), 1);
    if (status == QLatin1String("closed"))
        line->addWidget(theme::label(field(candidate, "votes") + QStringLiteral(" votes"),
                                     theme::TextRole::BodyStrong, theme::Tone::Accent, false));
    layout->addLayout(line);
    if (status == QLatin1String("draft")) {
        auto* actions = new QHBoxLayout;
        const bool change = !busy && canWrite;
        // Position and candidate are captured by value: both references point at rows held by the
        // code that is drawing, and those are gone by the time of a click.
        actions->addWidget(
            control(QStringLiteral("Edit"), theme::ButtonStyle::Text, change,
                    [c, position, candidate] { c.editCandidate(position, candidate); }));
        actions->addWidget(
            control(QStringLiteral("Remove"), theme::ButtonStyle::Text, change,
                    [c, position, candidate] { c.removeCandidate(position, candidate); }));
        actions->addStretch(1);
        layout->addLayout(actions);
    }
    return box;
}

QWidget* positionCard(const QJsonObject& position, const QString& status, bool busy, bool canWrite,
                      const ElectionControls& c) {
    QWidget* box = card();
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(theme::label(field(position, "title"), theme::TextRole::Heading), 1);
    if (status == QLatin1String("draft"))
        head->addWidget(control(
            QStringLiteral("Add candidate"), theme::ButtonStyle::Outlined, !busy && canWrite,
            [c, position] { c.addCandidate(position); }, QStringLiteral("person_add")));
    layout->addLayout(head);
    const QList<QJsonObject> candidates =
        electionRows(position.value(QStringLiteral("candidates")));
    // Passed to both electionOutcome() and outcomeTone(), so that the wording and its colour are
    // worked out under the same award rule.
    const bool mainAndAssistant = field(position, "award_mode") == QLatin1String("main_assistant");
    if (candidates.isEmpty())
        layout->addWidget(theme::label(QStringLiteral("No candidates added yet."),
                                       theme::TextRole::Body, theme::Tone::Secondary));
    if (mainAndAssistant)
        layout->addWidget(theme::label(
            QStringLiteral(
                "Highest votes: main. Second highest: assistant. Ties require a runoff."),
            theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The outcome would give away the standing of the vote, so it waits for the same status as the
    // vote counts in candidateRow().
    if (status == QLatin1String("closed"))
        layout->addWidget(theme::label(elections::electionOutcome(candidates, mainAndAssistant),
                                       theme::TextRole::BodyStrong,
                                       outcomeTone(candidates, mainAndAssistant)));
    for (const QJsonObject& candidate : candidates)
        layout->addWidget(candidateRow(position, candidate, status, busy, canWrite, c));
    return box;
}

} // namespace

QWidget* electionSection(const QJsonObject& detail, bool busy, bool canWrite,
                         const ElectionControls& controls, VoterRegister* voterRegister) {
    // Compared as exact lower-case text throughout. A value other than "draft", "open" or "closed"
    // would leave only the code generation button in the action row.
    const QString status = field(detail, "status");
    const QList<QJsonObject> voters = electionRows(detail.value(QStringLiteral("voters")));
    // Counts the rows whose voted value passes isExactlyTrue. With 40 voters of whom 12 pass, the
    // line below reads "Registered: 40 | Voted: 12".
    const auto voted = std::count_if(voters.begin(), voters.end(), [](const QJsonObject& voter) {
        return isExactlyTrue(voter.value(QStringLiteral("voted")));
    });

    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(theme::label(field(detail, "title") + QStringLiteral(" - ") + status,
                                   theme::TextRole::Title));
    layout->addWidget(
        theme::label(QStringLiteral("Registered: %1 | Voted: %2").arg(voters.size()).arg(voted),
                     theme::TextRole::BodyStrong));
    // An empty register is pointed out but does not disable the buttons below, which depend on
    // status, busy and canWrite.
    if (voters.isEmpty())
        layout->addWidget(theme::label(
            QStringLiteral(
                "No eligible learners found. Enrol Basic 7-9 learners in the selected year, "
                "then refresh the draft register."),
            theme::TextRole::Body, theme::Tone::Warning));
    layout->addWidget(statusActions(status, busy, canWrite, controls));
    layout->addWidget(theme::label(
        QStringLiteral(
            "Use a separate signed-out browser session for the voting station. Check learner "
            "identity when distributing codes. Keep codes private; anyone holding an unused code "
            "can use it. Voting requires an internet connection."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    // Has to disappear at the same status at which candidateRow() and positionCard() begin to show
    // votes and outcome; a change to one condition needs the same change in the others.
    if (status != QLatin1String("closed"))
        layout->addWidget(
            theme::label(QStringLiteral("Candidate vote totals stay hidden until voting closes."),
                         theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The lists are read again on every draw. ElectionsPage runs the same ones through
    // checkShapes() while loading, so a list newly read here should be added there as well.
    for (const QJsonObject& position : electionRows(detail.value(QStringLiteral("positions"))))
        layout->addWidget(positionCard(position, status, busy, canWrite, controls));
    // Adding the register to the layout makes this section its parent, and a parent deletes its
    // children. A caller that wants to use the register again has to keep it out of that deletion,
    // which is why ElectionsPage passes it to keepAcrossRedraws.
    layout->addWidget(voterRegister);

    auto* divider = new QWidget;
    theme::setSurface(divider, theme::Surface::Divider);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    layout->addWidget(theme::label(QStringLiteral("Recent election administration history"),
                                   theme::TextRole::Subtitle));
    // Entries appear in the order in which they arrive, with the action and time as plain text; no
    // sorting or date formatting takes place.
    for (const QJsonObject& entry : electionRows(detail.value(QStringLiteral("audit"))))
        layout->addWidget(theme::label(field(entry, "action") + QStringLiteral(" - ") +
                                           field(entry, "created_at"),
                                       theme::TextRole::BodySmall, theme::Tone::Secondary));
    return section;
}

} // namespace velmora::app
