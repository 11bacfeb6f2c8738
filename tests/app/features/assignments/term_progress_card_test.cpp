// The term completion card against the local backend: a school without terms, a term's counts
// with its next step, and a chip that opens the screen where its count is worked off.
#include "app/widgets/term_progress_card.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/results_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickText;
using test::showsText;
using test::waitUntil;

namespace {

TEST(TermProgressCardTest, ASchoolWithoutTermsIsToldToCreateThem) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    test::AppWindow window;
    window.signInAs(hill.school.admin);
    // A page that reads nothing hosts the card, so nothing redraws around it.
    ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
    std::optional<bool> ready;
    auto* card = new app::TermProgressCard([&ready](bool value) { ready = value; }, std::nullopt,
                                           window.page());
    card->show();
    ASSERT_TRUE(waitUntil([&] { return !card->isLoading(); }));
    // A label added to a shown card becomes visible one event later.
    EXPECT_TRUE(waitUntil([&] {
        return showsText(card,
                         QStringLiteral("Create your academic year and term dates to begin."));
    }));
    EXPECT_FALSE(card->findChild<QComboBox*>()->isVisible());
    EXPECT_EQ(ready, false);
}

TEST(TermProgressCardTest, TheTermsCountsLeadToTheirScreens) {
    const test::ResultsSchool hill = test::ResultsSchool::create(
        QStringLiteral("Hill School"), {QStringLiteral("Ama"), QStringLiteral("Kofi")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    test::AppWindow window;
    window.signInAs(hill.school.admin);
    // A page that reads nothing hosts the card, so nothing redraws around it.
    ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
    std::optional<bool> ready;
    auto* card = new app::TermProgressCard([&ready](bool value) { ready = value; }, std::nullopt,
                                           window.page());
    card->show();
    ASSERT_TRUE(waitUntil([&] { return !card->isLoading(); }));
    EXPECT_EQ(card->findChild<QComboBox*>()->currentText(), QStringLiteral("2026/2027 — Term 1"));
    ASSERT_TRUE(waitUntil([&] { return showsText(card, QStringLiteral("Reports published: 0")); }));
    for (const QString& text :
         {QStringLiteral("Report readiness checks"),
          QStringLiteral("Next: complete missing marks and transfer any SBA activity totals "
                         "before submitting."),
          QStringLiteral("Assessments to create: 0"), QStringLiteral("Missing mark cells: 6"),
          QStringLiteral("Awaiting approval: 0"), QStringLiteral("Reports ready: 0"),
          QStringLiteral("Reports published: 0")})
        EXPECT_TRUE(showsText(card, text)) << text.toStdString();
    EXPECT_EQ(ready, false);

    ASSERT_TRUE(clickText(card, QStringLiteral("Missing mark cells: 6")));
    EXPECT_TRUE(waitUntil([&] { return window.currentPath() == QStringLiteral("/marks"); }));
}

} // namespace
