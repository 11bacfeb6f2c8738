// The landing page: its two widths, every text whole inside the window down to 420 pixels,
// scrolling to its sections, the menu sheet, the FAQ and the installer downloads checked against a
// local web server before the browser opens them.
#include "app/core/config/app_config.h"
#include "app/features/landing/landing_page.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/snack_bar.h"
#include "tests/app/features/landing/public_routes.h"
#include "tests/support/layout_settles.h"
#include "tests/support/local_http_server.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using app::LandingPage;
using Anchor = LandingPage::Anchor;

namespace {

// Runs the landing page in windows of chosen widths and checks what a person could see and press.
// Each test builds a fixture, whose base shows the page through a router at "/start" and waits for
// it to appear. The test then clicks texts and compares the scroll position, the router's path or
// the addresses the recording launcher took. Effects that arrive later are waited for, so a check
// placed before its wait reads the old state. The theme and the website address belong to the
// whole application and outlive a fixture.
struct LandingFixture : test::PublicRoutes {
    explicit LandingFixture(int width)
        : PublicRoutes([] { return new LandingPage; }, width, 800) {}
    // Null once the router shows another path, because the page is then a plain label. Callers use
    // the result unchecked, so scroll helpers are for use before leaving "/start".
    LandingPage* landing() const { return qobject_cast<LandingPage*>(page()); }
    int scrolled() const { return landing()->scrollArea()->verticalScrollBar()->value(); }
    // The target is read once, before waiting, and the bar must come to rest on exactly that
    // value. A target of 0 counts as failure, since a page that never moved would otherwise pass.
    bool scrollsTo(Anchor anchor) {
        const int target = landing()->scrollTarget(anchor);
        return target > 0 && test::waitUntil([&] { return scrolled() == target; });
    }
    // Searched afresh on each call and null when no visible button has the tooltip, which is what
    // the wide layout is expected to give.
    QToolButton* menuButton() const {
        for (QToolButton* button : page()->findChildren<QToolButton*>()) {
            if (button->toolTip() == QLatin1String("Menu") && button->isVisible())
                return button;
        }
        return nullptr;
    }
};

// The wrapped texts drawn lower than their lines need, so that their last lines are lost.
QStringList cutAtBottom(QWidget* page) {
    QStringList cut;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // Compares the height a label got with the height its text needs at its present width: a
        // label 40 pixels high whose text wraps to 60 is reported. Labels without word wrap are
        // left out.
        if (label->isVisible() && label->wordWrap() &&
            label->height() < label->heightForWidth(label->width()))
            cut.append(label->text());
    }
    return cut;
}

} // namespace

TEST(LandingPage, IsCompactBelow860WithAMenuAndKeepsEverythingInsideTheWindow) {
    // Measured in the theme's fonts and paddings, as a person sees the page.
    app::initResources();
    // Must come before the first fixture, since fonts and paddings decide where texts wrap and how
    // high they become.
    app::AppTheme::apply(*qApp);
    // 859 and 860 pin the switch to the exact pixel; 420 is the narrowest width checked.
    struct Case {
        int width;
        bool compact;
    } const cases[] = {{420, true},  {600, true},  {800, true},  {859, true},
                       {860, false}, {900, false}, {1200, false}};
    for (const Case& c : cases) {
        // A new window for each width, so every layout is built at its width and not reached by
        // resizing.
        LandingFixture fixture(c.width);
        ASSERT_TRUE(fixture.landing());
        EXPECT_EQ(fixture.landing()->isCompact(), c.compact) << c.width;
        EXPECT_EQ(fixture.menuButton() != nullptr, c.compact) << c.width;
        // "Features" also stands in the footer; the top bar adds a second one when wide.
        EXPECT_EQ(test::findWidgetsByText(fixture.page(), QStringLiteral("Features")).size(),
                  c.compact ? 1 : 2)
            << c.width;
        // The texts are UTF-8, as the dash in "Basic 2–9" needs; read as Latin-1 it would become
        // three characters and match nothing.
        for (const char* text : {"Run your school with clarity.",
                                 "Teach. Assess. Report. All in one place.",
                                 "School overview",
                                 "78%",
                                 "30 + 70",
                                 "Basic 2–9",
                                 "COMPLETE SCHOOL WORKSPACE",
                                 "Dashboard & academic week",
                                 "Security & role access",
                                 "VELMORA FOR WINDOWS",
                                 "Velmora v1.0 for Windows",
                                 "Velmora v1.0",
                                 "READY",
                                 "VELMORA FOR ANDROID",
                                 "SIMPLE BY DESIGN",
                                 "Review and report",
                                 "DESIGNED AROUND PEOPLE",
                                 "School Admin",
                                 "VELMORA AI",
                                 "Printable exams",
                                 "School data should stay school data.",
                                 "Cloud-backed records",
                                 "Questions schools usually ask first.",
                                 "Ready to bring your school workflow together?",
                                 "User Manual"})
            EXPECT_TRUE(test::showsText(fixture.page(), QString::fromUtf8(text)))
                << c.width << ": " << text;
        // Sizes read while a layout is still pending would be wrong in either direction, so the
        // measuring below depends on this wait.
        ASSERT_TRUE(test::layoutSettles(&fixture.window)) << c.width;
        const QStringList cut = test::cutAtRightEdge(fixture.page()) + cutAtBottom(fixture.page());
        EXPECT_TRUE(cut.isEmpty()) << c.width << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(LandingPage, TheTopBarScrollsToSectionsAndLeadsToTheAccountPages) {
    LandingFixture fixture(1200);
    ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("Apps")));
    EXPECT_TRUE(fixture.scrollsTo(Anchor::windowsApp));
    ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("How it works")));
    EXPECT_TRUE(fixture.scrollsTo(Anchor::howItWorks));
    // The section's top rests 4 % of the visible height below the top.
    const int visible = fixture.landing()->scrollArea()->viewport()->height();
    // A label inside the section, so it must lie lower than the section's own top. With a viewport
    // 700 pixels high the bound is 28. The position is relative to the viewport and changes with
    // scrolling, so it is read after the scroll has ended.
    QWidget* steps = test::findWidgetByText(fixture.page(), QStringLiteral("SIMPLE BY DESIGN"));
    ASSERT_TRUE(steps);
    EXPECT_GT(steps->mapTo(fixture.landing()->scrollArea()->viewport(), QPoint()).y(),
              qRound(visible * 0.04));

    struct Case {
        const char* button;
        const char* path;
    } const cases[] = {{"Get started", "/register"}, {"Manual", "/manual"}, {"About", "/about"}};
    for (const Case& c : cases) {
        // A click replaces the landing page with the label of its path, so the next button needs a
        // page of its own.
        LandingFixture again(1200);
        ASSERT_TRUE(test::clickText(again.page(), QString::fromUtf8(c.button))) << c.button;
        EXPECT_TRUE(again.landsOn(QString::fromUtf8(c.path))) << c.button;
    }
}

TEST(LandingPage, TheMenuSheetClosesFirstAndThenScrolls) {
    LandingFixture fixture(700);
    ASSERT_TRUE(fixture.menuButton());
    fixture.menuButton()->click();
    // Searched from the window and not from the page, so the sheet is found wherever in the window
    // it is laid.
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::showsText(&fixture.window, QStringLiteral("Windows app")); }));
    for (const char* entry : {"Features", "Android app", "How it works", "FAQ", "User Manual"})
        EXPECT_TRUE(test::showsText(&fixture.window, QString::fromUtf8(entry))) << entry;
    ASSERT_TRUE(test::clickText(&fixture.window, QStringLiteral("Windows app")));
    // This check and the next follow the click with no wait between them. A wait here would give
    // the scroll time to start and the position would no longer be 0.
    EXPECT_FALSE(test::showsText(&fixture.window, QStringLiteral("Windows app")));
    EXPECT_EQ(fixture.scrolled(), 0); // the scroll starts once the sheet has gone
    EXPECT_TRUE(fixture.scrollsTo(Anchor::windowsApp));

    // The second round starts from a page already scrolled, so the target must also be reached
    // from a position other than the top.
    fixture.menuButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::showsText(&fixture.window, QStringLiteral("Android app")); }));
    const QList<QWidget*> signIn =
        test::findWidgetsByText(&fixture.window, QStringLiteral("Sign in"));
    ASSERT_FALSE(signIn.isEmpty());
    ASSERT_TRUE(test::clickText(&fixture.window, QStringLiteral("Android app")));
    EXPECT_TRUE(fixture.scrollsTo(Anchor::androidApp));
}

TEST(LandingPage, FaqEntriesStartFoldedAndUnfoldOneByOne) {
    LandingFixture fixture(1200);
    const QString first = QStringLiteral("Yes. Teachers can sign in with their own accounts and "
                                         "work from the classes and subjects assigned to them.");
    const QString windows = QStringLiteral(
        "Yes. Velmora v1.0 has a Windows desktop package in addition to the web application.");
    // Both answers must be hidden at first, or finding them after a click would prove nothing.
    EXPECT_FALSE(test::showsText(fixture.page(), first));
    EXPECT_FALSE(test::showsText(fixture.page(), windows));
    ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("Can I use Velmora on Windows?")));
    EXPECT_TRUE(test::showsText(fixture.page(), windows));
    EXPECT_FALSE(test::showsText(fixture.page(), first));
    ASSERT_TRUE(test::clickText(fixture.page(),
                                QStringLiteral("Can teachers use Velmora on their own accounts?")));
    // Opening the second entry leaves the first one open: entries fold independently, and the last
    // click below closes just its own.
    EXPECT_TRUE(test::showsText(fixture.page(), first));
    EXPECT_TRUE(test::showsText(fixture.page(), windows));
    ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("Can I use Velmora on Windows?")));
    EXPECT_FALSE(test::showsText(fixture.page(), windows));
}

TEST(LandingPage, DownloadsOpenOnlyAnInstallerThatIsReallyThere) {
    struct Case {
        const char* name;
        int status;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool opens;
    };
    // An answer counts as an installer when its status is 200 and its type is not HTML. A type
    // left out is accepted, a character set after "text/html" does not hide the HTML, and a 404 is
    // refused even when it claims to be a zip.
    const QList<Case> cases = {
        {"zip", 200, {{"Content-Type", "application/zip"}}, true},
        {"no content type", 200, {}, true},
        {"an HTML page", 200, {{"Content-Type", "text/html"}}, false},
        {"HTML with a character set", 200, {{"Content-Type", "text/html; charset=utf-8"}}, false},
        {"not found", 404, {{"Content-Type", "application/zip"}}, false},
        {"server error", 500, {}, false},
    };
    test::LocalHttpServer server;
    // Set before any page is built, so that the downloads lead to the local server.
    app::AppConfig::setWebsiteAddress(server.url(QStringLiteral("/")));
    for (const Case& c : cases) {
        server.setHandler([&c](const test::RecordedRequest&) {
            return test::FakeReply{c.status, {}, c.headers};
        });
        LandingFixture fixture(1200);
        // The server keeps the requests of earlier cases, so the count taken before the click is
        // the index of the first request this click causes.
        const qsizetype before = server.requests().size();
        ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("Download for Windows")));
        // Waits for either outcome, so a wrong one ends the wait at once and is named by the
        // checks below.
        ASSERT_TRUE(test::waitUntil([&] {
            return !fixture.launcher.opened.isEmpty() || app::SnackBar::current(fixture.page());
        })) << c.name;
        const test::RecordedRequest& request = server.requests().at(before);
        // HEAD brings the status and headers without the body, so the check does not download the
        // installer.
        EXPECT_EQ(request.method, "HEAD") << c.name;
        EXPECT_EQ(request.target, "/downloads/Velmora_Windows_v1.0.zip") << c.name;
        if (c.opens) {
            // Exactly one address, and an assertion, because first() below needs a list that is
            // not empty.
            ASSERT_EQ(fixture.launcher.opened.size(), 1) << c.name;
            EXPECT_EQ(fixture.launcher.opened.first(),
                      server.url(QStringLiteral("/downloads/Velmora_Windows_v1.0.zip")));
        } else {
            EXPECT_TRUE(fixture.launcher.opened.isEmpty()) << c.name;
            // Nothing was opened, so the wait above ended on a snack bar and there is one to read.
            EXPECT_EQ(app::SnackBar::current(fixture.page())->message(),
                      QStringLiteral("Windows installer is not currently available. Use the web "
                                     "workspace or contact your school administrator."))
                << c.name;
        }
    }

    // A browser that will not open is the same message, for the Android package too.
    server.setHandler([](const test::RecordedRequest&) {
        return test::FakeReply{
            200, {}, {{"Content-Type", "application/vnd.android.package-archive"}}};
    });
    LandingFixture fixture(1200);
    // The server's answer passes the check here, so the message can come just from the launcher's
    // refusal. It has to be set before the click.
    fixture.launcher.succeeds = false;
    ASSERT_TRUE(test::clickText(fixture.page(), QStringLiteral("Download Android APK")));
    ASSERT_TRUE(test::waitUntil([&] { return app::SnackBar::current(fixture.page()); }));
    EXPECT_EQ(server.requests().last().target, "/downloads/Velmora_v1.0.apk");
    EXPECT_TRUE(app::SnackBar::current(fixture.page())
                    ->message()
                    .startsWith(QStringLiteral("Android installer is not currently available.")));
    // AppConfig would otherwise carry the address of this test's server into later tests.
    app::AppConfig::setWebsiteAddress({});
}
