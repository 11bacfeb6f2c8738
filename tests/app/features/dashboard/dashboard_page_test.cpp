// The staff dashboard offscreen against the local backend, as its users see it: the
// administrator's school with its totals and set-up checks, the papers its attention centre
// counts, a total that fails and one that comes back, a load that fails, the first approved
// report through a reload, the teacher's own workspace, one read of the caller and of the year
// however many cards show, the academic week as the clock moves on, and the widths where the
// totals regroup.
#include "app/features/dashboard/dashboard_page.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/term_progress_card.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QLabel>
#include <chrono>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Compared whole with the page's error, so a change of wording there has to be made here too.
const QString kTotalsFailed = QStringLiteral(
    "Some dashboard totals could not load. Pull down to refresh or contact your administrator.");

// The dashboard once its load has ended.
app::DashboardPage* openDashboard(AppWindow& window) {
    // The window answers with the path it ended on. A different one means that the dashboard was
    // not reached, and the null result stops the calling test at its ASSERT_TRUE.
    if (window.open(QStringLiteral("/dashboard")) != QStringLiteral("/dashboard"))
        return nullptr;
    // Waits for the end of the load, not for its success: a load that failed still returns the
    // page, which the tests of failures rely on. Cards that read for themselves may still be busy,
    // so tests that need them wait again.
    auto* page = qobject_cast<app::DashboardPage*>(window.page());
    // The widgets the load added to the shown page are shown by events it posted.
    if (!page || !waitUntil([page] { return !page->isLoading(); }) ||
        !layoutSettles(&window.window))
        return nullptr;
    return page;
}

// The figure a metric card shows, as its accessible name tells it ("Students: 3").
bool showsFigure(QWidget* page, const QString& title, qint64 figure) {
    // The whole name has to match, so a card reading "Students: 30" does not pass for 3.
    const QString name = title + QStringLiteral(": ") + QString::number(figure);
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisible() && label->accessibleName() == name)
            return true;
    return false;
}

// Whether the set-up step is shown as done: its button reads "Review" rather than "Set up".
bool stepDone(QWidget* page, const QString& step) {
    // Visibility is not asked here, unlike in showsFigure, so a button in a hidden part of the
    // page counts too. A step without a button also gives false, the same answer as a step still
    // to do.
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Review: ") + step)
            return true;
    return false;
}

// The expected figures are those of the records DashboardSchool creates, so a change to that
// school has to be carried into the numbers here and in the tests below.
TEST(DashboardPageTest, AnAdministratorSeesTheSchoolItsTotalsAndItsSetup) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    AppWindow window(1400, 900);
    window.signInAs(hill.school.admin);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);

    for (const QString& text :
         {QStringLiteral("Good to see you, Head Hill School"),
          QStringLiteral("Hill School · Here is what needs attention across the school."),
          QStringLiteral("School code: ") + hill.school.code, QStringLiteral("Edit school details"),
          QStringLiteral("Academic year"), QStringLiteral("2026/2027"),
          QStringLiteral("Today’s lessons"), QStringLiteral("Term completion"),
          QStringLiteral("Your school setup"), QStringLiteral("Quick actions"),
          QStringLiteral("2 waiting for review"), QStringLiteral("3 draft/review items"),
          QStringLiteral("2 waiting for processing"), QStringLiteral("School command center")})
        EXPECT_TRUE(showsText(page, text)) << text.toStdString();
    // Naming the type of the first pair is enough: the list takes its element type from it and the
    // other braces are converted.
    for (const auto& [title, figure] :
         {std::pair{"Students", 3}, {"Teachers", 2}, {"Classes", 2}, {"Subjects", 2}})
        EXPECT_TRUE(showsFigure(page, QString::fromLatin1(title), figure)) << title;
    EXPECT_TRUE(page->errorShown().isEmpty());
    // Every check but the three dated terms and the first approved report.
    EXPECT_TRUE(showsText(page, QStringLiteral("7 of 9 ready • Next: Three terms")));
    // Since stepDone is also false for a step that is missing, the line above matters: it names
    // Three terms as the next step, which shows that it is known and open.
    EXPECT_TRUE(stepDone(page, QStringLiteral("Teacher accounts")));
    EXPECT_FALSE(stepDone(page, QStringLiteral("Three terms")));

    ASSERT_TRUE(clickText(page, QStringLiteral("Add student")));
    // Asks the window and not the page for the path, because the click leaves the dashboard.
    EXPECT_TRUE(waitUntil([&] { return window.currentPath() == QStringLiteral("/students"); }));
}

// The card counts the papers in draft or review, and a tap on it opens them.
TEST(DashboardPageTest, TheAssessmentsCardOpensThePapersItCounts) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    AppWindow window(1400, 900);
    window.signInAs(hill.school.admin);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);

    ASSERT_TRUE(clickText(page, QStringLiteral("3 draft/review items")));
    ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QStringLiteral("/exams"); }));
    // The three names are the three items of the card: two drafts and one in review. The window's
    // page is fetched again at each attempt, as the pointer to the dashboard no longer stands for
    // what is shown.
    for (const QString& paper :
         {QStringLiteral("B7 Mathematics draft"), QStringLiteral("B7 Mathematics in review"),
          QStringLiteral("B8 Mathematics draft")})
        EXPECT_TRUE(waitUntil([&] { return showsText(window.page(), paper); }))
            << paper.toStdString();
}

TEST(DashboardPageTest, AFailedTotalReadsZeroUntilALaterLoadBringsItBack) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    ForwardingProxy network;
    AppWindow window(1400, 900, network.url());
    window.signInAs(hill.school.admin);
    // Set after the sign-in and before the opening, so the first load already meets it. Only the
    // HEAD request that counts the learners loses its answer; a GET of the same table still gets
    // through.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.method == "HEAD" && request.target.startsWith("/rest/v1/students");
    });
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    // One lost answer raises the message and turns its own figure to 0, while the totals beside it
    // keep their values.
    EXPECT_EQ(page->errorShown(), kTotalsFailed);
    EXPECT_TRUE(showsFigure(page, QStringLiteral("Students"), 0));
    EXPECT_TRUE(showsFigure(page, QStringLiteral("Teachers"), 2));
    EXPECT_TRUE(showsText(page, QStringLiteral("2 waiting for processing")));
    // The set-up checks follow the totals: the classes were counted and pass, whereas the learners
    // read zero and so their check is not met, although the school has three.
    EXPECT_TRUE(page->setupStatus().value(QStringLiteral("classes")).toBool());
    EXPECT_FALSE(page->setupStatus().value(QStringLiteral("students")).toBool());

    // This filter matches nothing and takes the place of the one before, so answers arrive again.
    network.loseAnswers([](const RecordedRequest&) { return false; });
    ASSERT_TRUE(press(page, QStringLiteral("Retry")));
    // Both conditions are needed. Just after the press the page may not have begun to load, and
    // isLoading alone would then be false with the old message still showing.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && page->errorShown().isEmpty(); }));
    EXPECT_TRUE(showsFigure(page, QStringLiteral("Students"), 3));
}

TEST(DashboardPageTest, AFailedLoadKeepsTheEmptyAdministratorView) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    ForwardingProxy network;
    AppWindow window(1400, 900, network.url());
    window.signInAs(hill.school.admin);
    // The dashboard's own read of the staff row with its school.
    network.loseAnswers([](const RecordedRequest& request) {
        // The second condition tells this read from others of the same table. The path alone
        // cannot satisfy it, since "school_users" holds "school_" and not "schools"; the name has
        // to come from the query.
        return request.target.startsWith("/rest/v1/school_users") &&
               request.target.contains("schools");
    });
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    // The reason after the fixed sentence is left open here, and the comparison below makes sure
    // that there is one: the bare sentence with nothing after it would fail.
    EXPECT_TRUE(page->errorShown().startsWith(
        QStringLiteral("The dashboard could not load. Refresh and try again. ")))
        << page->errorShown().toStdString();
    EXPECT_NE(page->errorShown(),
              QStringLiteral("The dashboard could not load. Refresh and try again. "));
    // Without the staff row the greeting falls back to "User" and the figures to zero, though the
    // signed-in administrator has a name and the school has learners.
    EXPECT_TRUE(showsText(page, QStringLiteral("Good to see you, User")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Academic setup")));
    EXPECT_TRUE(showsFigure(page, QStringLiteral("Students"), 0));
    // These parts must stay away when the load has failed, so a heading without its data is not
    // left on the page.
    for (const QString& text :
         {QStringLiteral("Edit school details"), QStringLiteral("Your school setup"),
          QStringLiteral("Term completion"), QStringLiteral("Today’s lessons")})
        EXPECT_FALSE(showsText(page, text)) << text.toStdString();
}

TEST(DashboardPageTest, TheFirstApprovedReportIsTickedAgainAfterAReload) {
    // One learner is enough: the step asks for a first report, and the loop below approves a
    // result in both of her subjects.
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"), {QStringLiteral("Ama Mensah")});
    // Ama holds approved results in both subjects of Basic 7: her report is ready.
    for (const QString& period : {hill.mathematicsPeriod, hill.sciencePeriod})
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.result_records (school_id, assessment_period_id, "
                           "student_id, status) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "'approved') RETURNING id"),
            {hill.school.id, period, hill.learners.first()});
    AppWindow window(1400, 900);
    window.signInAs(hill.school.admin);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    const QString step = QStringLiteral("First approved report");
    // Polled, because openDashboard promises only that the page's own load has ended and not that
    // this step is ticked by then.
    ASSERT_TRUE(waitUntil([&] { return stepDone(page, step); }));

    // The reload may start and end within one turn of the event loop: its start and end are
    // watched as they happen, not looked for afterwards.
    QList<bool> loading;
    bool setupShownWhileLoading = false;
    // The slot runs while the signal is being emitted, so the set-up section is looked for at the
    // very moment the load starts. Looking after the click could come too late, when the section
    // is already back.
    const QMetaObject::Connection watch =
        QObject::connect(page, &app::WorkspacePage::loadingChanged, page, [&](bool started) {
            loading.append(started);
            if (started)
                setupShownWhileLoading = showsText(page, QStringLiteral("Your school setup"));
        });
    ASSERT_TRUE(clickText(page, QStringLiteral("Your school setup")));
    ASSERT_TRUE(clickText(page, QStringLiteral("Refresh setup checks")));
    // The record tells a load that has ended from one that has not begun: empty means not started,
    // a last entry of true means under way. The page's isLoading is false in both of the outer
    // cases.
    const bool reloaded = waitUntil([&] { return !loading.isEmpty() && !loading.last(); });
    // The slot holds references to locals that are destroyed before the window, so it is taken off
    // here, ahead of the assertion that may leave the test early.
    QObject::disconnect(watch);
    ASSERT_TRUE(reloaded);
    // Exactly one start and one end: a second load set off by the same click would add two more
    // entries. It also gives the next check its meaning, since the flag would stay false if no
    // load had started.
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    EXPECT_FALSE(setupShownWhileLoading);
    // The tick has to come back after the section was taken away, and setupStatus must agree with
    // what the button shows.
    EXPECT_TRUE(waitUntil([&] { return stepDone(page, step); }));
    EXPECT_TRUE(page->setupStatus().value(QStringLiteral("first_report")).toBool());
}

TEST(DashboardPageTest, ATeacherSeesTheirOwnWorkspace) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    AppWindow window(1400, 900);
    window.signInAs(hill.teacher);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    for (const QString& text :
         {QStringLiteral("Welcome back, Kofi Boateng"),
          QStringLiteral("Hill School · Your teaching workspace is ready."),
          QStringLiteral("Open workspace"), QStringLiteral("My teaching assignments"),
          QStringLiteral("2 assignments"), QStringLiteral("Mathematics · 2026/2027"),
          QStringLiteral("Science · 2026/2027"), QStringLiteral("Today’s lessons"),
          QStringLiteral("1 waiting for processing"), QStringLiteral("2 waiting for review")})
        EXPECT_TRUE(showsText(page, text)) << text.toStdString();
    // Two assignments, Mathematics and Science, lie in one class, so the classes are counted once
    // while the subjects are two.
    EXPECT_TRUE(showsFigure(page, QStringLiteral("My classes"), 1));
    EXPECT_TRUE(showsFigure(page, QStringLiteral("My subjects"), 2));
    // Basic 8 is a class of the school that the teacher does not teach; the others belong to the
    // administrator's view.
    for (const QString& text : {QStringLiteral("Basic 8"), QStringLiteral("Edit school details"),
                                QStringLiteral("Your school setup"),
                                QStringLiteral("Term completion"), QStringLiteral("Quick actions")})
        EXPECT_FALSE(showsText(page, text)) << text.toStdString();

    ASSERT_TRUE(clickText(page, QStringLiteral("Workspace")));
    EXPECT_TRUE(
        waitUntil([&] { return window.currentPath() == QStringLiteral("/teacher-workspace"); }));
}

// The page's cards take the caller and the current year from its load: one opening reads each
// once, whichever workspace it shows (the router's own check of the caller aside).
TEST(DashboardPageTest, AnOpeningReadsTheCallerAndTheCurrentYearOnce) {
    // A day within Term 1, so the lessons card has a term to look in and goes on to read the day's
    // lessons. With the real date it could stop earlier and send fewer requests.
    const FixedClock clock(QDateTime(QDate(2026, 10, 14), QTime(9, 30), Qt::UTC));
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    // Pointers to the fixture's own accounts, so that the address can tell further down which of
    // the two is signed in.
    for (const StaffAccount* account : {&hill.school.admin, &hill.teacher}) {
        ForwardingProxy network;
        AppWindow window(1400, 900, network.url());
        window.signInAs(*account);
        // Opens a page other than the dashboard first and lets its requests be answered, so those
        // of the sign-in and of the window itself fall before the position noted below.
        ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
        ASSERT_TRUE(waitUntil([&] { return network.unanswered() == 0; }));
        const qsizetype before = network.requests().size();
        app::DashboardPage* page = openDashboard(window);
        ASSERT_TRUE(page);
        // Every card has read what it shows: the lessons of a day of Term 1, the term's progress.
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("No published lessons scheduled for today.")));
        // Only the administrator has the term card, so for the teacher the wait comes down to no
        // request being unanswered. Counting earlier could miss a second read still on its way.
        ASSERT_TRUE(waitUntil([&] {
            const auto* card = page->findChild<app::TermProgressCard*>();
            return (account != &hill.school.admin || (card && !card->isLoading())) &&
                   network.unanswered() == 0;
        }));
        int callers = 0;
        int years = 0;
        for (qsizetype i = before; i < network.requests().size(); ++i) {
            const RecordedRequest& request = network.requests().at(i);
            if (request.method != "GET") // the head counts fetch no rows
                continue;
            // The question mark ends the table's name, so a longer name with the same beginning is
            // not counted. Reads that name staff_profiles are the router's check and are left out.
            if (request.target.startsWith("/rest/v1/school_users?") &&
                !request.target.contains("staff_profiles"))
                ++callers;
            if (request.target.startsWith("/rest/v1/academic_years?"))
                ++years;
        }
        // An exact 1 fails on a second read and also on 0, so a filter above that no longer
        // matched the requests would be noticed.
        EXPECT_EQ(callers, 1) << account->email.toStdString();
        EXPECT_EQ(years, 1) << account->email.toStdString();
    }
}

TEST(DashboardPageTest, TheWeekMovesOnWithTheClockWithoutReading) {
    // The clock moves from 14 October to 21 October (week 7), 5 November (week 9, in the break)
    // and 25 December (after the term). Not const, unlike in the test above, because it is
    // advanced.
    FixedClock clock(QDateTime(QDate(2026, 10, 14), QTime(9, 30), Qt::UTC));
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    ForwardingProxy network;
    AppWindow window(1400, 900, network.url());
    window.signInAs(hill.school.admin);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    EXPECT_TRUE(showsText(page, QStringLiteral("Term 1")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Week 6")));
    // The cards that read for themselves have done so.
    ASSERT_TRUE(waitUntil([&] {
        const auto* card = page->findChild<app::TermProgressCard*>();
        return card && !card->isLoading();
    }));
    // Waits the full half second so that stragglers are recorded before the count is taken; one
    // arriving later would look like a request sent by a tick.
    waitUntil([] { return false; }, 500ms);

    const qsizetype sent = network.requests().size();
    clock.advance(std::chrono::days(7));
    // Called directly instead of waiting for a timer. The texts are checked straight afterwards
    // without running the event loop, so tick has to update them before it returns.
    page->tick();
    EXPECT_TRUE(showsText(page, QStringLiteral("Week 7")));
    EXPECT_FALSE(showsText(page, QStringLiteral("Week 6")));
    clock.advance(std::chrono::days(15)); // 2026-11-05
    page->tick();
    EXPECT_TRUE(showsText(page, QStringLiteral("Mid-term break · Week 9")));
    clock.advance(std::chrono::days(50)); // 2026-12-25
    page->tick();
    EXPECT_TRUE(showsText(page, QStringLiteral("Between terms")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Vacation")));
    // One comparison covers the three ticks, the change of week, the break and the end of the term
    // alike.
    EXPECT_EQ(network.requests().size(), sent) << "a tick reads nothing";
}

TEST(DashboardPageTest, TheTotalsRegroupAtTheirWidths) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill School"));
    AppWindow window(1400, 900);
    window.signInAs(hill.school.admin);
    app::DashboardPage* page = openDashboard(window);
    ASSERT_TRUE(page);
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Active learners")));
    QWidget* students = findWidgetByText(page, QStringLiteral("Active learners"));
    ASSERT_TRUE(students);
    // Climbs from the label to the nearest ancestor laid out by a ColumnGridLayout. An ancestor
    // without a layout, or with another kind, gives null and the climb goes on; reaching the top
    // without one fails the assertion below.
    app::ColumnGridLayout* grid = nullptr;
    for (QWidget* up = students; up && !grid; up = up->parentWidget())
        grid = dynamic_cast<app::ColumnGridLayout*>(up->layout());
    ASSERT_TRUE(grid);
    // The widths sit on both sides of the two limits: 1100 still has four columns and 1099 has
    // two, 680 still has two and 679 has one. The grid is asked directly, so the window need not
    // be resized.
    const struct {
        int width;
        int columns;
    } cases[]{{1100, 4}, {1099, 2}, {680, 2}, {679, 1}, {420, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(grid->columnsAt(c.width), c.columns) << c.width;
}

// The widgets of the page whose right edge lies beyond the window's.
QStringList cutAtRightEdge(QWidget* page) {
    // The result describes the offending widgets by class, the first 40 characters of text and
    // where they end, so a failed comparison with an empty list says what to look for.
    QStringList cut;
    QWidget* window = page->window();
    const int right = window->width();
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // Hidden widgets and those without width cut nothing off, wherever their geometry puts
        // them.
        if (!widget->isVisible() || widget->width() == 0)
            continue;
        // The right edge is carried into the window's coordinates, because a widget's own position
        // is relative to its parent.
        const int edge = widget->mapTo(window, QPoint(widget->width(), 0)).x();
        // One pixel of tolerance: in a window 420 wide an edge at 421 passes and one at 422 is
        // reported.
        if (edge > right + 1)
            cut.append(QString::fromLatin1(widget->metaObject()->className()) +
                       QStringLiteral(" ") + visibleText(widget).left(40) +
                       QStringLiteral(" ends at ") + QString::number(edge));
    }
    return cut;
}

TEST(DashboardPageTest, A420PixelWindowCutsNothingOff) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    // A long address, a phone number and an email give the school's details more text to fit. They
    // are stored before a window opens, so the first load already shows them.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET address = 'P.O. Box 12, Adum, Kumasi, Ashanti "
                       "Region, near the old central market', phone = '+233 24 000 0000', email = "
                       "'office@hillview.example' WHERE id = $1::uuid RETURNING id"),
        {hill.school.id});
    for (const StaffAccount* account : {&hill.school.admin, &hill.teacher}) {
        // Made wide first: the rows that stood side by side must give the width back.
        AppWindow window(1280, 900);
        window.signInAs(*account);
        app::DashboardPage* page = openDashboard(window);
        ASSERT_TRUE(page);
        window.resize(420, 900);
        // The new width reaches the nested layouts through events, so the full half second is
        // spent processing them before the edges are measured.
        waitUntil([] { return false; }, 500ms);
        EXPECT_EQ(cutAtRightEdge(page), QStringList()) << account->email.toStdString();
    }
}

} // namespace
} // namespace velmora::test
