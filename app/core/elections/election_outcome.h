#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmora::app::elections {

// The result of one position in words, from its candidates' `votes` (missing counts as 0): the
// winner, or the runoff a tie calls for. With mainAndAssistant the highest vote takes the main
// post and the second highest the assistant post, each on its own line.
QString electionOutcome(const QList<QJsonObject>& candidates, bool mainAndAssistant);

// What that outcome amounts to: every post decided, a runoff still required, or no votes at all.
enum class OutcomeKind { Decided, Runoff, NoVotes };
OutcomeKind electionOutcomeKind(const QList<QJsonObject>& candidates, bool mainAndAssistant);

} // namespace velmora::app::elections
