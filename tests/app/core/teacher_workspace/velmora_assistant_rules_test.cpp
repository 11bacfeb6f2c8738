// The help assistant's questions and replies, checked without asking the backend.
#include "app/core/teacher_workspace/velmora_assistant_service.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using velmora::FormatError;
using velmora::app::teacher_workspace::VelmoraAssistantService;

namespace {

// The answer, or "refused: <sentence>".
template <typename Call> QString outcome(Call call) {
    try {
        // The call has to run inside the try for its refusal to be caught. Turning both results
        // into one string lets accepted and refused inputs share a table; an exception of another
        // type passes through and fails the test.
        return call();
    } catch (const FormatError& error) {
        return QStringLiteral("refused: ") + error.message();
    }
}

} // namespace

// The rules are called on the class itself, so these tests need no client and no service object.
TEST(VelmoraAssistantRules, QuestionsAreTrimmedAndBounded) {
    struct Case {
        QString question;
        // Written in the form that outcome() returns, so a refusal starts with "refused: ".
        QString outcome;
    };
    // The length is judged after trimming: 3000 letters with a space on each side make 3002
    // characters and still pass, while 3001 letters are refused. A question of spaces and a line
    // break is empty once trimmed, so it gets the sentence for a missing question.
    const QList<Case> cases{
        {"  How do I enter marks?  ", "How do I enter marks?"},
        {" \n ", "refused: Type a question first."},
        {QString(3000, 'a'), QString(3000, 'a')},
        {" " + QString(3000, 'a') + " ", QString(3000, 'a')},
        {QString(3001, 'a'), "refused: Please shorten your question to 3000 characters or fewer."},
    };
    // A failure shows the first 20 characters of the question, which keeps the long cases
    // readable.
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { return VelmoraAssistantService::checkedQuestion(c.question); }),
                  c.outcome)
            << c.question.left(20).toStdString();
}

TEST(VelmoraAssistantRules, RepliesGiveTheAnswerOrTheirRefusal) {
    struct Case {
        QJsonValue reply;
        QString outcome;
    };
    // A non-blank error wins even when an answer is present, but a blank one is ignored and the
    // answer is used. An error that is not text is still shown, so 42 becomes "42". An object with
    // no usable answer and a reply that is not an object get different sentences.
    const QList<Case> cases{
        {QJsonObject{{"answer", " Open Marks entry. "}}, "Open Marks entry."},
        {QJsonObject{{"answer", "Open Marks entry."}, {"error", "Not now."}}, "refused: Not now."},
        {QJsonObject{{"answer", "   "}}, "refused: Velmora Assistant did not return an answer."},
        {QJsonObject{{"error", "  "}, {"answer", "Yes."}}, "Yes."},
        {QJsonObject{{"error", 42}}, "refused: 42"},
        {QJsonObject{}, "refused: Velmora Assistant did not return an answer."},
        {QJsonArray{"answer"}, "refused: Velmora Assistant returned an invalid response."},
        {QJsonValue(), "refused: Velmora Assistant returned an invalid response."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { return VelmoraAssistantService::answerOf(c.reply); }), c.outcome);
}

TEST(VelmoraAssistantRules, SuggestionsFollowTheRole) {
    // For the two teaching roles just the first suggestion is fixed here; the rest of their list
    // may change without failing this test.
    for (const QString& role : {QStringLiteral("teacher"), QStringLiteral("class_teacher")})
        EXPECT_EQ(VelmoraAssistantService::suggestions(role).first(),
                  QStringLiteral("How do I enter marks for my class?"));
    // These roles share one list, compared in full, so its wording and order both count.
    for (const QString& role : {QStringLiteral("school_admin"), QStringLiteral("platform_admin"),
                                QStringLiteral("staff")})
        EXPECT_EQ(
            VelmoraAssistantService::suggestions(role),
            QStringList({"How do I finalize a term?", "How do I generate student fee charges?",
                         "How do I review teacher-entered results?",
                         "How do I create and print examination papers?"}));
    // The four arguments are all strings, so swapping two would still compile; comparing the whole
    // object ties each to its key and also catches an extra key.
    EXPECT_EQ(VelmoraAssistantService::requestBody("Q", "/marks", "teacher", "Hill School"),
              QJsonObject({{"message", "Q"},
                           {"current_route", "/marks"},
                           {"role", "teacher"},
                           {"school_name", "Hill School"}}));
}
