// The help manual in its two views, its width classes, and the addresses its buttons open.
#include "app/features/help/help_manual_page.h"
#include "app/widgets/snack_bar.h"
#include "tests/app/features/landing/public_routes.h"
#include "tests/support/widget_finder.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using app::HelpManualPage;

namespace {

// Texts the public view must show at each width the first test tries, narrow or wide, so a panel
// dropped from one layout is caught. They are read with fromUtf8, so an entry may hold non-ASCII
// text.
const char* const everyPanel[] = {"Privacy",
                                  "Terms",
                                  "Contact",
                                  "Product walkthrough",
                                  "VELMORA USER GUIDE",
                                  "Everything you need to use Velmora confidently.",
                                  "Open full PDF manual",
                                  "Contact support",
                                  "Velmora User Manual",
                                  "Version 1.0",
                                  "Getting started",
                                  "Set up your school",
                                  "Generate reports",
                                  "Main Velmora modules",
                                  "Dashboard",
                                  "Velmora AI",
                                  "Support",
                                  "Velmora assessment structure",
                                  "Class Score",
                                  "30",
                                  "Exam Score",
                                  "70",
                                  "Total Score",
                                  "100",
                                  "Class Score + Exam Score",
                                  "Who uses Velmora?",
                                  "Parents and guardians",
                                  "Need more help?",
                                  "Open manual",
                                  "support@velmora.app"};

// The heading's icon button of the workspace view.
QToolButton* manualButton(QWidget* page) {
    // Found by tooltip across all descendants, and the first match wins. Null is a normal answer
    // here: the public view test expects it, while the workspace test stops on it before clicking.
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
        if (button->toolTip() == QLatin1String("Open full manual"))
            return button;
    }
    return nullptr;
}

// Counts the matching widgets, where showsText only tells whether the text is there; that is how
// one "Home" is told from two. The cast brings the list's size to the int of the expected counts.
int shownCount(QWidget* root, const QString& text) {
    return static_cast<int>(test::findWidgetsByText(root, text).size());
}

} // namespace

// Checks the public view on both sides of its width switch: 759 still gives one "Home" and one
// "Sign in", 760 gives two of each. The panels must be there at every width.
TEST(HelpManualPage, ThePublicViewHasATopBarAndFooterWhoseButtonsFollowTheWidth) {
    struct Case {
        int width;
        int homeButtons; // top bar and footer when wide; the footer alone when narrow
    } const cases[] = {{600, 1}, {759, 1}, {760, 2}, {900, 2}, {1200, 2}};
    for (const Case& c : cases) {
        // Each width gets its own page, built at that width, so this covers the first layout and
        // not a resize from one width to another.
        test::PublicRoutes routes([] { return new HelpManualPage(true); }, c.width);
        for (const char* text : everyPanel)
            EXPECT_TRUE(test::showsText(routes.page(), QString::fromUtf8(text)))
                << c.width << ": " << text;
        // The top bar and the footer each carry both buttons, so one expected number serves both
        // checks: 1 at 600, 2 at 900.
        EXPECT_EQ(shownCount(routes.page(), QStringLiteral("Home")), c.homeButtons) << c.width;
        EXPECT_EQ(shownCount(routes.page(), QStringLiteral("Sign in")), c.homeButtons) << c.width;
        EXPECT_FALSE(manualButton(routes.page())) << c.width;
    }
    // At 600 only the footer has "Sign in", so the click can land on no other button of that name.
    test::PublicRoutes routes([] { return new HelpManualPage(true); }, 600);
    ASSERT_TRUE(test::clickText(routes.page(), QStringLiteral("Sign in")));
    EXPECT_TRUE(routes.landsOn(QStringLiteral("/login")));
}

TEST(HelpManualPage, TheWorkspaceViewHasTheHeadingAndManualButtonInsteadOfBars) {
    test::PublicRoutes routes([] { return new HelpManualPage(false); }, 900);
    EXPECT_TRUE(test::showsText(routes.page(), QStringLiteral("Help & User Manual")));
    EXPECT_EQ(shownCount(routes.page(), QStringLiteral("Home")), 0);
    EXPECT_FALSE(test::showsText(routes.page(), QStringLiteral("© Velmora")));
    QToolButton* open = manualButton(routes.page());
    ASSERT_TRUE(open);
    open->click();
    // Stops the test unless exactly one address was opened, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(routes.launcher.opened.size(), 1);
    EXPECT_EQ(routes.launcher.opened.first(),
              QUrl(QStringLiteral("https://velmora.app/manual/Velmora_User_Manual_v1.0.pdf")));
}

// Clicks each button twice on one page: first with a launcher that succeeds, expecting the address
// and no message, then with one that fails, expecting the row's message.
TEST(HelpManualPage, OpensEachAddressOrSaysWhyItCouldNot) {
    struct Case {
        const char* button;
        const char* address;
        const char* failure;
    } const cases[] = {
        {"Privacy", "https://velmora.app/privacy.html",
         "This page could not be opened. Visit velmora.app."},
        {"Terms", "https://velmora.app/terms.html",
         "This page could not be opened. Visit velmora.app."},
        {"Contact", "https://velmora.app/contact.html",
         "This page could not be opened. Visit velmora.app."},
        {"Product walkthrough", "https://velmora.app/demo.html",
         "This page could not be opened. Visit velmora.app."},
        {"Open full PDF manual", "https://velmora.app/manual/Velmora_User_Manual_v1.0.pdf",
         "The Velmora User Manual could not be opened."},
        {"Open manual", "https://velmora.app/manual/Velmora_User_Manual_v1.0.pdf",
         "The Velmora User Manual could not be opened."},
        {"Contact support", "mailto:support@velmora.app", "Could not open your email application."},
        {"support@velmora.app", "mailto:support@velmora.app",
         "Could not open your email application."},
    };
    for (const Case& c : cases) {
        // A new page for each row starts with no opened addresses and no message left from the row
        // before, which the size and snack bar checks rely on.
        test::PublicRoutes routes([] { return new HelpManualPage(true); }, 1200);
        const QString button = QString::fromUtf8(c.button);
        ASSERT_TRUE(test::clickText(routes.page(), button)) << c.button;
        ASSERT_EQ(routes.launcher.opened.size(), 1) << c.button;
        EXPECT_EQ(routes.launcher.opened.first(), QUrl(QString::fromUtf8(c.address))) << c.button;
        // Has to come before the failing click, which puts up a snack bar of its own.
        EXPECT_FALSE(app::SnackBar::current(routes.page())) << c.button;

        routes.launcher.succeeds = false; // no browser or mail program
        ASSERT_TRUE(test::clickText(routes.page(), button));
        // Looked up once without waiting, so the message must already be up when the click
        // returns.
        const app::SnackBar* bar = app::SnackBar::current(routes.page());
        ASSERT_TRUE(bar) << c.button;
        EXPECT_EQ(bar->message(), QString::fromUtf8(c.failure));
        // Even the failed click leaves the route where it started.
        EXPECT_EQ(routes.path(), QStringLiteral("/start"));
    }
}
