// The help assistant through the backend: a known how-to, an unknown question, and the questions
// refused before any request.
#include "app/core/teacher_workspace/velmora_assistant_service.h"
#include "tests/support/school_fixture.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::teacher_workspace::VelmoraAssistantService;

// Asks the assistant real questions through the backend, first as a school's administrator and
// then signed out. Answers are read with runTask and refusals with failureOf, which gives the
// sentence of a failed task.
TEST(VelmoraAssistantServiceTest, AnswersHowToQuestionsAndRefusesEmptyOnes) {
    const TestSchool school = TestSchool::create();
    VelmoraAssistantService assistant(*school.admin.client);
    // The route, role and school name stay the same, so the question is what makes the two answers
    // differ.
    const auto ask = [&](const QString& question) {
        return runTask(assistant.ask(question, QStringLiteral("/dashboard"),
                                     QStringLiteral("school_admin"),
                                     QStringLiteral("Test School")));
    };
    // Just the opening of each answer is compared, leaving the later wording free to change.
    EXPECT_TRUE(ask(QStringLiteral("  How do I generate student fee charges? "))
                    .startsWith(QStringLiteral("Open Fees & Finance")));
    EXPECT_TRUE(ask(QStringLiteral("Who won the match?"))
                    .startsWith(QStringLiteral("I can help with how-to questions about Velmora")));
    // The blank question is refused whatever the other arguments hold, so they are left empty.
    EXPECT_EQ(failureOf(assistant.ask(QStringLiteral("  "), {}, {}, {})),
              QStringLiteral("Type a question first."));

    auto client = signedOutClient();
    VelmoraAssistantService signedOut(*client);
    // Signed out, even a valid question fails. The test asks for some sentence without fixing
    // which one.
    EXPECT_FALSE(
        failureOf(signedOut.ask(QStringLiteral("How do I sign in?"), {}, {}, {})).isEmpty());
}

} // namespace
} // namespace velmora::test
