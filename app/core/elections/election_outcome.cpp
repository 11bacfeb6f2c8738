/*
 * Decides who wins a position from its candidates' votes. One function makes the decision and
 * returns the sentence together with its kind; the two public functions each hand out one half, so
 * text and kind cannot disagree for the same input. Ties are reported and not broken.
 */
#include "app/core/elections/election_outcome.h"

#include "app/core/common/row_values.h"

#include <algorithm>

namespace velmora::app::elections {

namespace {

double votesOf(const QJsonObject& candidate) {
    return numberOf(candidate.value(QStringLiteral("votes")));
}

QString nameOf(const QJsonObject& candidate) {
    return textOf(candidate.value(QStringLiteral("full_name")));
}

} // namespace

namespace {

struct Outcome {
    QString text;
    OutcomeKind kind;
};

Outcome decide(const QList<QJsonObject>& candidates, bool mainAndAssistant) {
    QList<QJsonObject> sorted = candidates;
    // Highest votes first, on a copy. Later steps read the winner at the front and the runner-up
    // right behind it.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return votesOf(a) > votesOf(b);
    });
    // The front holds the highest count, so a zero there means no candidate has votes.
    if (sorted.isEmpty() || votesOf(sorted.front()) == 0)
        return {QStringLiteral("No votes cast - no winner."), OutcomeKind::NoVotes};

    const double top = votesOf(sorted.front());
    // Votes of 5, 5 and 3 give two leaders and a runoff. With two posts this also ends the
    // decision, as neither post can be given before the tie is settled.
    const auto leaders = std::count_if(sorted.begin(), sorted.end(),
                                       [top](const QJsonObject& c) { return votesOf(c) == top; });
    if (leaders > 1)
        return {mainAndAssistant ? QStringLiteral("Tie for main - a separate runoff is required "
                                                  "before assigning main and assistant.")
                                 : QStringLiteral("Tie - a separate runoff is required."),
                OutcomeKind::Runoff};
    if (!mainAndAssistant)
        return {QStringLiteral("Highest votes: ") + nameOf(sorted.front()), OutcomeKind::Decided};

    const QString main = QStringLiteral("Main: ") + nameOf(sorted.front()) + u'\n';
    // A lone candidate with votes counts as decided, although the assistant post stays empty.
    if (sorted.size() == 1)
        return {main + QStringLiteral("Assistant: no second candidate."), OutcomeKind::Decided};
    const double second = votesOf(sorted.at(1));
    // The count starts after the winner. Votes of 7, 4 and 4 give two seconds: the text names the
    // main winner, but the kind is still a runoff.
    const auto seconds =
        std::count_if(sorted.begin() + 1, sorted.end(),
                      [second](const QJsonObject& c) { return votesOf(c) == second; });
    if (seconds > 1)
        return {main + QStringLiteral("Tie for assistant - a separate runoff is required."),
                OutcomeKind::Runoff};
    return {main + QStringLiteral("Assistant: ") + nameOf(sorted.at(1)), OutcomeKind::Decided};
}

} // namespace

QString electionOutcome(const QList<QJsonObject>& candidates, bool mainAndAssistant) {
    return decide(candidates, mainAndAssistant).text;
}

OutcomeKind electionOutcomeKind(const QList<QJsonObject>& candidates, bool mainAndAssistant) {
    return decide(candidates, mainAndAssistant).kind;
}

} // namespace velmora::app::elections
