// The outcome of a position in words, as a table of vote counts.
#include "app/core/elections/election_outcome.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using app::elections::electionOutcome;

// Candidates named A, B, C ... with these votes; a missing value has no `votes` field.
QList<QJsonObject> candidates(std::initializer_list<std::optional<int>> votes) {
    QList<QJsonObject> list;
    char name = 'A';
    for (const std::optional<int>& v : votes) {
        QJsonObject candidate{
            {QStringLiteral("full_name"), QString(QChar(name++)) + QStringLiteral(" Ɔsei")}};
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
        const char* why;
    };
    const Case cases[] = {
        {{}, false, "No votes cast - no winner.", "no candidates"},
        {candidates({0, std::nullopt}), true, "No votes cast - no winner.", "0 and missing votes"},
        {candidates({2, 7, 3}), false, "Highest votes: B Ɔsei", "a clear single winner"},
        {candidates({4, 4}), false, "Tie - a separate runoff is required.", "a single-post tie"},
        {candidates({1, 5, 5}), true,
         "Tie for main - a separate runoff is required before assigning main and assistant.",
         "a tie for the main post"},
        {candidates({2}), true, "Main: A Ɔsei\nAssistant: no second candidate.", "one candidate"},
        {candidates({3, 6, 1}), true, "Main: B Ɔsei\nAssistant: A Ɔsei", "main and assistant"},
        {candidates({6, 3, 3}), true,
         "Main: A Ɔsei\nTie for assistant - a separate runoff is required.",
         "a tie for the assistant post"},
        {candidates({5, 0}), true, "Main: A Ɔsei\nAssistant: B Ɔsei",
         "second place is decided even at 0 votes"},
        {candidates({5, std::nullopt, 0}), true,
         "Main: A Ɔsei\nTie for assistant - a separate runoff is required.",
         "a missing total ties with 0 for second place"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(electionOutcome(c.candidates, c.mainAndAssistant), c.outcome) << c.why;
}

} // namespace
} // namespace velmora::test
