// The outcome of a position in words and what it amounts to, as a table of vote counts.
#include "app/core/elections/election_outcome.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using app::elections::electionOutcome;
using app::elections::electionOutcomeKind;
using Kind = app::elections::OutcomeKind;

// Candidates named A, B, C ... with these votes; a missing value has no `votes` field.
QList<QJsonObject> candidates(std::initializer_list<std::optional<int>> votes) {
    QList<QJsonObject> list;
    // The letter moves on for every entry, also for one without votes, so it always gives the
    // place in the list: {5, nullopt, 0} makes A with 5, B without the field and C with 0.
    char name = 'A';
    for (const std::optional<int>& v : votes) {
        QJsonObject candidate{
            {QStringLiteral("full_name"), QString(QChar(name++)) + QStringLiteral(" Ɔsei")}};
        // Leaving the field out keeps "missing" and 0 apart in the input; the cases below then
        // show that both count as zero.
        if (v)
            candidate.insert(QStringLiteral("votes"), *v);
        list.append(candidate);
    }
    return list;
}

TEST(ElectionOutcomeTest, WinnersTiesAndEmptyPositions) {
    struct Case {
        QList<QJsonObject> candidates;
        bool mainAndAssistant;
        QString outcome;
        Kind kind;
        const char* why;
    };
    // The boolean decides how far down a tie matters. In {6, 3, 3} A is clear for main, but B and
    // C tie for assistant, so the kind is Runoff although the text names a winner. In {5, 0} a
    // candidate with 0 votes still takes second place, whereas all zeros means no votes were cast.
    const Case cases[] = {
        {{}, false, "No votes cast - no winner.", Kind::NoVotes, "no candidates"},
        {candidates({0, std::nullopt}), true, "No votes cast - no winner.", Kind::NoVotes,
         "0 and missing votes"},
        {candidates({2, 7, 3}), false, "Highest votes: B Ɔsei", Kind::Decided,
         "a clear single winner"},
        {candidates({4, 4}), false, "Tie - a separate runoff is required.", Kind::Runoff,
         "a single-post tie"},
        {candidates({1, 5, 5}), true,
         "Tie for main - a separate runoff is required before assigning main and assistant.",
         Kind::Runoff, "a tie for the main post"},
        {candidates({2}), true, "Main: A Ɔsei\nAssistant: no second candidate.", Kind::Decided,
         "one candidate"},
        {candidates({3, 6, 1}), true, "Main: B Ɔsei\nAssistant: A Ɔsei", Kind::Decided,
         "main and assistant"},
        {candidates({6, 3, 3}), true,
         "Main: A Ɔsei\nTie for assistant - a separate runoff is required.", Kind::Runoff,
         "a tie for the assistant post"},
        {candidates({5, 0}), true, "Main: A Ɔsei\nAssistant: B Ɔsei", Kind::Decided,
         "second place is decided even at 0 votes"},
        {candidates({5, std::nullopt, 0}), true,
         "Main: A Ɔsei\nTie for assistant - a separate runoff is required.", Kind::Runoff,
         "a missing total ties with 0 for second place"},
    };
    // The words and the kind come from two separate functions, so both are checked on every row to
    // keep them in agreement.
    for (const Case& c : cases) {
        EXPECT_EQ(electionOutcome(c.candidates, c.mainAndAssistant), c.outcome) << c.why;
        EXPECT_EQ(electionOutcomeKind(c.candidates, c.mainAndAssistant), c.kind) << c.why;
    }
}

} // namespace
} // namespace velmora::test
