// The about page at the widths people use: what it shows, how its hero and feature grid arrange
// themselves, and product information that can be copied but not followed.
#include "app/features/about/about_velmora_page.h"
#include "tests/app/features/landing/public_routes.h"
#include "tests/support/widget_finder.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using app::AboutVelmoraPage;

TEST(AboutVelmoraPage, ShowsEveryBlockAndArrangesItByWidth) {
    struct Case {
        int width;
        bool heroSideBySide;
        int featureColumns;
    } const cases[] = {{600, false, 1}, {900, true, 2}, {1200, true, 3}};
    // The routes and the page are built anew for each width, so no layout carries over from the
    // width before.
    for (const Case& c : cases) {
        test::PublicRoutes routes([] { return new AboutVelmoraPage; }, c.width);
        // The cast gives null if the route shows some other widget, and the assertion then ends
        // the test before the pointer is used.
        auto* page = qobject_cast<AboutVelmoraPage*>(routes.page());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->heroSideBySide(), c.heroSideBySide) << c.width;
        // The grid is laid out once the window has processed its layout requests.
        EXPECT_TRUE(test::waitUntil([&] { return page->featureColumns() == c.featureColumns; }))
            << c.width << " shows " << page->featureColumns() << " columns";
        // Collected after the wait for the grid, so the feature cards have taken their places by
        // then.
        const QStringList texts = test::drawnTexts(page);
        // The list is searched for whole texts, not parts: "2.0.0" needs an entry of its own and
        // is not met by "Installed release: 2.0.0+6".
        for (const char* expected :
             {"VELMORA",
              "Smarter school assessment and management",
              "App updates",
              "Installed release: 2.0.0+6",
              "Why Velmora exists",
              "Assessment & marks",
              "Report cards",
              "Attendance",
              "School management",
              "Reports & analytics",
              "Family access",
              "Parent and learner portal access for approved school information.",
              "Built around the school workflow",
              "Product information",
              "Developed by",
              "Quorvane",
              "Version",
              "2.0.0",
              "Website",
              "velmora.app",
              "Support",
              "support@velmora.app"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << c.width << ": " << expected;
        // Each label of the product information ends before its value begins.
        for (const auto& [label, value] :
             {std::pair{"Developed by", "Quorvane"}, std::pair{"Version", "2.0.0"}}) {
            auto* name =
                qobject_cast<QLabel*>(test::findWidgetByText(page, QString::fromUtf8(label)));
            auto* shown =
                qobject_cast<QLabel*>(test::findWidgetByText(page, QString::fromUtf8(value)));
            ASSERT_TRUE(name && shown) << label;
            // Measures where the drawn text ends, not the widget, since a label can be wider than
            // its text. Mapping both labels to the page puts them in the same coordinates: a name
            // that starts at x = 40 and is 90 pixels long ends at 130, so its value has to start
            // at 131 or later.
            const int textEnd = name->mapTo(page, QPoint(0, 0)).x() +
                                name->fontMetrics().horizontalAdvance(name->text());
            EXPECT_LT(textEnd, shown->mapTo(page, QPoint(0, 0)).x()) << c.width << ": " << label;
        }
        // The patch card of this build: no code-push service.
        EXPECT_TRUE(test::waitUntil([&] {
            return test::showsText(page,
                                   QStringLiteral("Patch updates unavailable in this build."));
        }));
    }
}

TEST(AboutVelmoraPage, TheSupportAddressCanBeSelectedButNotFollowed) {
    test::PublicRoutes routes([] { return new AboutVelmoraPage; }, 900);
    auto* value = qobject_cast<QLabel*>(
        test::findWidgetByText(routes.page(), QStringLiteral("support@velmora.app")));
    ASSERT_TRUE(value);
    // The two flags are independent: the first lets the mouse mark the text, the second would make
    // links in it react to a click.
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(value->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    QTest::mouseClick(value, Qt::LeftButton);
    // A double click selects the word under the mouse, which gives the check below a selection to
    // find and proves the flag in use.
    QTest::mouseDClick(value, Qt::LeftButton);
    EXPECT_TRUE(value->hasSelectedText());
    // The clicks must have no effect outside the label: nothing handed to the launcher, and the
    // route still the one the page was opened on.
    EXPECT_TRUE(routes.launcher.opened.isEmpty());
    EXPECT_EQ(routes.path(), QStringLiteral("/start"));
}
