// The analytics page offscreen against the local backend, as an administrator reads it: the
// filters, the figures of the school and of one class, both widths, and replies that come late
// or not at all.
#include "tests/support/analytics_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Each test builds its own school, signs in as its administrator, waits until the page has drawn
// figures, then changes a filter and waits for a text that belongs to the new choice. The expected
// figures are written out here and follow from the data AnalyticsSchool creates, so the two have
// to change together. The first two tests use the window's usual connection. The last two give the
// window the address of a ForwardingProxy, which lets them hold back or lose the answers to chosen
// requests while the others pass.
const QString analytics = QStringLiteral("/analytics");
const QString classFilter = QStringLiteral("Class");
// Stands in place of the figures while no term is chosen, both for a year without terms and after
// a failed read of the terms.
const QString prompt = QStringLiteral("Select an academic year and term to load analytics.");

// The vertical positions of two drawn texts on the page.
QPair<int, int> heightsOf(QWidget* page, const QString& first, const QString& second) {
    // Returned in page coordinates, so the two heights can be compared although the texts sit in
    // different cards.
    QWidget* a = findWidgetByText(page, first);
    QWidget* b = findWidgetByText(page, second);
    // The two values differ on purpose: equal ones would look like two cards standing side by
    // side. Being negative, they also fail the caller's check for a drawn text.
    if (!a || !b)
        return {-1, -2};
    return {a->mapTo(page, QPoint()).y(), b->mapTo(page, QPoint()).y()};
}

TEST(AnalyticsPage, AdministratorReadsTheSchoolThenOneClassThenAYearWithoutTerms) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Figures Page School"));
    AppWindow window(1100, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(analytics), analytics);
    QWidget* page = window.page();
    // The filters are read after a card of figures is drawn, when years, terms and classes have
    // been loaded.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Subject performance")));

    EXPECT_EQ(optionsOf(page, QStringLiteral("Academic year")),
              (QStringList{QStringLiteral("2026/2027"), QStringLiteral("2025/2026")}));
    // The latest term comes first, and so do the latest year and the highest class in the other
    // lists.
    EXPECT_EQ(optionsOf(page, QStringLiteral("Term")),
              (QStringList{QStringLiteral("Term 2"), QStringLiteral("Term 1")}));
    EXPECT_EQ(optionsOf(page, classFilter),
              (QStringList{QStringLiteral("All classes"), QStringLiteral("Basic 8"),
                           QStringLiteral("Basic 7")}));
    for (const char* text : {"56.8", "90.0%", "60 recorded days", "1 complete", "Grade 1",
                             "Science", "66.7", "62.2", "Term 2", "63.9", "58.0", "Ama Owusu",
                             "79.0", "Yaw Asare", "68.0", "Approved results", "9"})
        EXPECT_TRUE(findWidgetByText(page, QString::fromUtf8(text))) << text;

    ASSERT_TRUE(chooseOption(page, classFilter, QStringLiteral("Basic 7")));
    // This figure is not among the school's figures checked above, so its appearance shows that
    // those of Basic 7 have replaced them.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("54.2")));
    for (const char* text : {"85.0%", "0 complete", "65.0", "50.0", "Kofi Mensah", "64.0"})
        EXPECT_TRUE(findWidgetByText(page, QString::fromUtf8(text))) << text;
    // Listed for the whole school but not in Basic 7, so the name has to go with the change of
    // class.
    EXPECT_FALSE(showsText(page, QStringLiteral("Yaw Asare")));

    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    // A term without recorded days reads as zero and does not bring the prompt back.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("0.0%")));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("0 recorded days")));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("50.0")));

    ASSERT_TRUE(chooseOption(page, QStringLiteral("Academic year"), QStringLiteral("2025/2026")));
    ASSERT_TRUE(drawsSoon(page, prompt));
    // The terms of the year left behind must go too, or one of them could be chosen for the wrong
    // year.
    EXPECT_TRUE(optionsOf(page, QStringLiteral("Term")).isEmpty());
    EXPECT_FALSE(showsText(page, QStringLiteral("Kofi Mensah")));

    // A refresh keeps the year, term and class chosen.
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Academic year"), QStringLiteral("2026/2027")));
    // The same figure as for Basic 7 in Term 2: the class has outlived the change of year, while
    // the term is the latest again and not the Term 1 chosen before.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("54.2")));
    QToolButton* refresh =
        toolButtonOnLine(page, QStringLiteral("Analytics"), QStringLiteral("Refresh (F5)"));
    // Checked before the click, which needs a widget to send the mouse event to.
    ASSERT_TRUE(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Subject performance")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("54.2")));
    // The figures alone would not show that the filters still name the choice they belong to, so
    // the drop-downs are read as well.
    EXPECT_EQ(visibleText(dropDownLabelled(page, classFilter)), QStringLiteral("Basic 7"));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Term"))),
              QStringLiteral("Term 2"));
}

TEST(AnalyticsPage, SubjectAndGradeCardsStandSideBySideFromAThousandPixels) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Layout Page School"));
    AppWindow window(1100, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(analytics), analytics);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Grade distribution")));
    const QString subjects = QStringLiteral("Subject performance");
    const QString grades = QStringLiteral("Grade distribution");

    // What the window needs beside the page. Were the page 850 wide in the window of 1100, this
    // would be 250, and windows of 1249 and 1250 would give pages of 999 and 1000.
    const int chrome = window.window.width() - page->width();
    // One pixel on each side of the limit, so a limit moved by a single pixel fails.
    for (const int pageWidth : {999, 1000}) {
        window.resize(pageWidth + chrome, 900);
        // The page takes its new width when the layout runs, which may be after resize() returns.
        ASSERT_TRUE(waitUntil([&] { return page->width() == pageWidth; })) << page->width();
        const bool sideBySide = pageWidth >= 1000;
        EXPECT_TRUE(waitUntil([&] {
            const auto [subjectTop, gradeTop] = heightsOf(page, subjects, grades);
            // Equal tops mean side by side. At 1000 they must be equal and at 999 they must
            // differ; a text not found gives -1 and keeps the wait going.
            return subjectTop >= 0 && (subjectTop == gradeTop) == sideBySide;
        })) << pageWidth;
    }
}

TEST(AnalyticsPage, FiguresOfAnEarlierChoiceThatArriveLateAreDropped) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Late Page School"));
    ForwardingProxy network;
    AppWindow window(1100, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(analytics), analytics);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Owusu")));

    const QByteArray snapshotRead = "/rest/v1/rpc/velmora_analytics_reads";
    // The class id in the body tells the read for Basic 8 from the one for Basic 7, which goes to
    // the same address and must not be delayed.
    const QByteArray basic8 = made.basic8.toUtf8();
    // Empty until the read for Basic 8 has been seen, then the time on the proxy's clock at which
    // its answer is due.
    std::optional<qint64> lateAnswerAt;
    network.delayAnswers(
        [&](const RecordedRequest& request) {
            const bool late =
                request.target.startsWith(snapshotRead) && request.body.contains(basic8);
            // The 1500 must stay equal to the delay passed below, or the later wait would end at
            // the wrong moment.
            if (late)
                lateAnswerAt = network.elapsedMs() + 1500;
            return late;
        },
        1500);
    ASSERT_TRUE(chooseOption(page, classFilter, QStringLiteral("Basic 8")));
    // The next class is chosen once the read for Basic 8 has reached the proxy; sooner, there
    // might be no late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return lateAnswerAt.has_value(); }));
    ASSERT_TRUE(chooseOption(page, classFilter, QStringLiteral("Basic 7")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("54.2")));
    // The late snapshot's rows leave the network after Basic 7's figures were drawn.
    ASSERT_TRUE(
        waitUntil([&] { return network.elapsedMs() >= *lateAnswerAt; }, std::chrono::seconds(20)));
    // Gives the page time to receive and handle the late answer. Without it the checks below could
    // pass before the answer had a chance to do harm.
    QTest::qWait(300);
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("54.2")));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Kofi Mensah")));
    EXPECT_FALSE(showsText(page, QStringLiteral("Yaw Asare")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, classFilter)), QStringLiteral("Basic 7"));
}

TEST(AnalyticsPage, AFailedTermReadOnAChangeOfYearShowsWhyAndLeavesNoFiguresOfTheOldYear) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Lost Page School"));
    ForwardingProxy network;
    AppWindow window(1100, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(analytics), analytics);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Owusu")));

    // Matches the terms of the previous year alone, so reads for other years are still answered.
    const QByteArray previousYear = "academic_year_id=eq." + made.previousYear.toUtf8();
    network.loseAnswers([previousYear](const RecordedRequest& request) {
        return request.target.startsWith("/rest/v1/terms") && request.target.contains(previousYear);
    });
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Academic year"), QStringLiteral("2025/2026")));
    ASSERT_TRUE(drawsSoon(page, prompt));
    // The reason stands beside the prompt, so a failed read is not taken for a year without terms.
    EXPECT_TRUE(showsText(page, QStringLiteral("Connection problem")));
    EXPECT_TRUE(optionsOf(page, QStringLiteral("Term")).isEmpty());
    EXPECT_FALSE(showsText(page, QStringLiteral("Ama Owusu")));

    // An empty condition ends the losses, so the next change of year gets its answers.
    network.loseAnswers({});
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Academic year"), QStringLiteral("2026/2027")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Owusu")));
    // The notice must go once a later read succeeds.
    EXPECT_FALSE(showsText(page, QStringLiteral("Connection problem")));
}

} // namespace
} // namespace velmora::test
