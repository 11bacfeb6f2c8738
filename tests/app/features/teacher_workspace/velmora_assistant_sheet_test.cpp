// The help assistant's sheet, opened from the shell's help button and used as a person would:
// suggestions by role, a question asked and answered, blank questions neither shown nor sent.
#include "app/widgets/velmora_assistant_sheet.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickText;
using test::showsText;
using test::waitUntil;

namespace {

// Tests the assistant's sheet in two ways: built alone for a list of roles, and opened from the
// shell by a signed-in teacher whose traffic runs through a recording proxy. The helper clicks the
// visible help button, triggers the first entry of its menu and returns the sheet, or null when a
// step finds nothing, so callers must check the result. The conversation is then judged twice, by
// the bubbles drawn and by the messages in the recorded requests.
app::VelmoraAssistantSheet* openSheet(test::AppWindow& window) {
    QToolButton* help = nullptr;
    for (QToolButton* button : window.window.findChildren<QToolButton*>()) {
        if (button->toolTip() == QStringLiteral("Help and support") && button->isVisible())
            help = button;
    }
    if (!help)
        return nullptr;
    help->click();
    auto* menu = window.window.findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
    if (!menu)
        return nullptr;
    // The entry is taken by position, so the assistant has to stay first in the help menu.
    // Triggering an action from code does not close an open menu, which is why it is closed by
    // hand afterwards.
    menu->actions().at(0)->trigger();
    menu->close();
    return window.window.findChild<app::VelmoraAssistantSheet*>();
}

// The sheet is built without a window or a sign-in, so the role passed in is the one thing that
// differs. "teacher" and "class_teacher" start with entering marks, the other three with
// finalizing a term.
TEST(VelmoraAssistantSheetTest, SuggestionsFollowTheRole) {
    struct Case {
        QString role;
        QString first;
    };
    const QList<Case> cases{{"teacher", "How do I enter marks for my class?"},
                            {"class_teacher", "How do I enter marks for my class?"},
                            {"school_admin", "How do I finalize a term?"},
                            {"platform_admin", "How do I finalize a term?"},
                            {"staff", "How do I finalize a term?"}};
    for (const Case& c : cases) {
        app::VelmoraAssistantSheet sheet(c.role, QStringLiteral("/dashboard"), QString());
        EXPECT_EQ(sheet.suggestions().first(), c.first) << c.role.toStdString();
        EXPECT_TRUE(showsText(&sheet, c.first)) << c.role.toStdString();
    }
}

TEST(VelmoraAssistantSheetTest, ATeacherAsksFromASuggestionAndByTyping) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    // The proxy stands between the window and the backend and records what is asked. It is
    // declared before the window, so it also outlives it.
    test::ForwardingProxy network;
    test::AppWindow window(1100, 760, network.url());
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    app::VelmoraAssistantSheet* sheet = openSheet(window);
    ASSERT_NE(sheet, nullptr);
    // The sheet takes its role from the signed-in account and its route from the page that was
    // open when help was clicked.
    EXPECT_EQ(sheet->role(), QStringLiteral("teacher"));
    EXPECT_EQ(sheet->route(), QStringLiteral("/marks"));
    EXPECT_TRUE(showsText(sheet, QStringLiteral("Ask how to complete a task in Velmora. The "
                                                "assistant does not change school records.")));

    auto* input = sheet->findChild<QPlainTextEdit*>();
    ASSERT_NE(input, nullptr);
    // Text left in the field shows that a suggestion sends its own words: the field must be empty
    // afterwards, and the list of sent messages below has no trace of this text.
    input->setPlainText(QStringLiteral("typed but not sent"));
    ASSERT_TRUE(clickText(sheet, QStringLiteral("How do I enter marks for my class?")));
    EXPECT_TRUE(input->toPlainText().isEmpty()) << "a suggestion clears what was typed";
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(test::showsSoon(sheet, QStringLiteral("Open Marks entry, choose the assessment")));
    EXPECT_FALSE(showsText(sheet, QStringLiteral("How do I create an assessment?")))
        << "the suggestions are gone after the first question";

    // A blank question is ignored: no bubble and no request. Enter sends a typed one, trimmed.
    input->setFocus();
    input->setPlainText(QStringLiteral("   "));
    QTest::keyClick(input, Qt::Key_Return);
    input->setPlainText(QStringLiteral("  What is the capital of Ghana?  "));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(test::drawsSoon(sheet, QStringLiteral("What is the capital of Ghana?")));
    EXPECT_TRUE(test::showsSoon(sheet, QStringLiteral("I can help with how-to questions")));
    // Four bubbles are two questions with their answers, so the questions sit at 0 and 2. A bubble
    // for the blank question would make the count five.
    const QStringList bubbles = test::drawnTexts(sheet->findChild<QScrollArea*>()->widget());
    ASSERT_EQ(bubbles.size(), 4) << bubbles.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(bubbles[0], QStringLiteral("How do I enter marks for my class?"));
    EXPECT_EQ(bubbles[2], QStringLiteral("What is the capital of Ghana?"));
    // Comparing the whole list catches an additional request as well as a wrong one. The second
    // message has lost the two spaces typed on either side of it.
    QStringList asked;
    for (const test::RecordedRequest& request : network.requests())
        if (request.target.contains("velmora-assistant"))
            asked << QJsonDocument::fromJson(request.body)["message"].toString();
    EXPECT_EQ(asked, QStringList({QStringLiteral("How do I enter marks for my class?"),
                                  QStringLiteral("What is the capital of Ghana?")}));
}

} // namespace
