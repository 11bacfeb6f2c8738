// The boxes of their own height that the pages' lists scroll in, against the local backend, in a
// school whose lists run longer than the window: the results table in a box 520 high that scrolls
// both ways, the staff tabs 640 high on a wide page and 720 on a narrow one, the attendance
// register 500 high; on a short window each stands as high as the page can show whole. A leave
// just recorded on the staff page is brought into view in the register, wherever its order puts it,
// and the page stays where it was. The first click into a box standing partly below the window
// acts.
#include "tests/support/dashboard_school.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The box of the page that stands in it with a height of its own, shown now.
QWidget* boxOfThePage(QWidget* page) {
    QWidget* found = nullptr;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->property("standsInPage").toBool()) {
            EXPECT_EQ(found, nullptr) << "two boxes on the page";
            found = widget;
        }
    }
    return found;
}

// Whether a list in box (or the box itself) scrolls down now.
bool scrollsDown(QWidget* box) {
    QList<QAbstractScrollArea*> areas = box->findChildren<QAbstractScrollArea*>();
    if (auto* own = qobject_cast<QAbstractScrollArea*>(box))
        areas.prepend(own);
    return std::any_of(areas.cbegin(), areas.cend(), [](const QAbstractScrollArea* area) {
        return area->isVisible() && area->verticalScrollBar()->maximum() > 0;
    });
}

// A school whose lists run longer than a window shows, its results and its register of the day
// included.
DashboardSchool longListsSchool() {
    DashboardSchool made = DashboardSchool::create(QStringLiteral("Boxed Hill School"));
    made.lengthenLists();
    made.addResults();
    made.dateTerm3();
    return made;
}

// Opens path as the school's administrator and waits until the page shows its rows.
::testing::AssertionResult openWithRows(AppWindow& window, const DashboardSchool& made,
                                        const QString& path, const QString& row) {
    window.signInAs(made.school.admin);
    if (window.open(path) != path)
        return ::testing::AssertionFailure() << "sent away from " << path.toStdString();
    return drawsSoon(window.page(), row);
}

// Clicks the tab named name, as a user does.
bool chooseTab(QWidget* page, const QString& name) {
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
        for (int index = 0; bar->isVisible() && index < bar->count(); ++index) {
            if (bar->tabText(index) == name) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return bar->currentIndex() == index;
            }
        }
    }
    return false;
}

TEST(BoxesInPage, EachListScrollsInABoxOfItsOwnHeight) {
    const DashboardSchool made = longListsSchool();
    const struct {
        const char* path;
        int width;
        const char* tab; // the tab shown, or none
        const char* row; // a row of the list, once it is read
        int boxHeight;
    } cases[] = {
        {"/results", 1366, nullptr, "Walk Learner 02", 520},
        {"/attendance", 1366, nullptr, "Walk Learner 01", 500},
        {"/staff", 1366, "Leave", "Walk Staff 16", 640},
        {"/staff", 420, "Leave", "Walk Staff 16", 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.width));
        // A narrow window keeps the help button's room under the page: a taller one leaves the
        // page as much height as a wide one of 900.
        AppWindow window(c.width, c.width < 800 ? 996 : 900);
        ASSERT_TRUE(
            openWithRows(window, made, QString::fromLatin1(c.path), QString::fromLatin1(c.row)));
        QWidget* page = window.page();
        if (c.tab)
            ASSERT_TRUE(chooseTab(page, QString::fromLatin1(c.tab)));
        ASSERT_TRUE(layoutSettles(&window.window));
        QWidget* box = boxOfThePage(page);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->height(), c.boxHeight);
        EXPECT_TRUE(scrollsDown(box)) << "its rows do not scroll inside it";
        if (auto* area = qobject_cast<QAbstractScrollArea*>(box); area && c.boxHeight == 520)
            EXPECT_NE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff)
                << "the results table scrolls both ways";

        // A window too short for the box: the page can still show it whole.
        window.resize(c.width, 520);
        ASSERT_TRUE(layoutSettles(&window.window));
        box = boxOfThePage(page);
        ASSERT_NE(box, nullptr);
        EXPECT_LT(box->height(), c.boxHeight);
        EXPECT_GE(box->height(), 120);
    }
}

// The first click on a button of a box standing partly below the window acts, as a teacher or an
// administrator clicks it from the top of the page: a mark in the register (the "Marked" count
// goes up), "Record leave" (its dialog opens) and "All present" (everyone is sent as present).
TEST(BoxesInPage, TheFirstClickIntoABoxActs) {
    const DashboardSchool made = longListsSchool();
    const struct {
        const char* path;
        QSize window;
        const char* tab;    // the tab shown, or none
        const char* row;    // a row of the list, once it is read
        const char* button; // the first of that name in sight in the box
    } cases[] = {
        {"/attendance", {1366, 768}, nullptr, "Walk Learner 01", "present"},
        // The page as high as on a window of 420 by 800 without the help button's room under it.
        {"/attendance", {420, 896}, nullptr, "Walk Learner 01", "late"},
        {"/staff", {1366, 768}, "Leave", "Walk Staff 16", "Record leave"},
        {"/staff", {1366, 768}, "Attendance", "Walk Staff 16", "All present"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + (c.tab ? c.tab : "") + " " + c.button);
        AppWindow window(c.window.width(), c.window.height());
        ASSERT_TRUE(
            openWithRows(window, made, QString::fromLatin1(c.path), QString::fromLatin1(c.row)));
        QWidget* page = window.page();
        if (c.tab)
            ASSERT_TRUE(chooseTab(page, QString::fromLatin1(c.tab)));
        ASSERT_TRUE(layoutSettles(&window.window));
        QWidget* box = boxOfThePage(page);
        ASSERT_NE(box, nullptr);
        // The page at its top, the box running below the window's foot.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(layoutSettles(&window.window));
        ASSERT_FALSE(drawnInView(box));
        QAbstractButton* button = nullptr;
        for (QWidget* shown : findWidgetsByText(box, QString::fromLatin1(c.button))) {
            if (!button && drawnInView(shown))
                button = qobject_cast<QAbstractButton*>(shown);
        }
        ASSERT_NE(button, nullptr) << "no such button in sight";
        // The register's "Marked" count, m/n.
        const auto markedCount = [page] {
            static const QRegularExpression count(QStringLiteral("^\\d+/\\d+$"));
            for (QLabel* label : page->findChildren<QLabel*>()) {
                if (label->isVisible() && count.match(label->text()).hasMatch())
                    return label->text();
            }
            return QString();
        };
        const QString marked = markedCount();
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        clickWhereItStands(button);
        EXPECT_EQ(clicked.count(), 1) << "the first click did nothing";
        if (QString::fromLatin1(c.button) == QLatin1String("Record leave")) {
            EXPECT_NE(shownDialog(&window.window), nullptr) << "no dialog opened";
        } else if (QString::fromLatin1(c.path) == QLatin1String("/attendance")) {
            EXPECT_TRUE(waitUntil([&] { return markedCount() != marked; }))
                << "the register marked nobody: still " << marked.toStdString();
        }
    }
}

// The staff tabs shown each in turn on a wide window, which then narrows to a phone's width: each
// tab chosen there stands within the window, its rows' buttons whole in it, however wide the tabs
// hidden meanwhile were drawn.
TEST(BoxesInPage, TheStaffTabsFitAWindowMadeNarrowWhileTheyWereHidden) {
    const DashboardSchool made = longListsSchool();
    AppWindow window(1366, 768);
    ASSERT_TRUE(
        openWithRows(window, made, QStringLiteral("/staff"), QStringLiteral("Walk Staff 16")));
    QWidget* page = window.page();
    for (const char* tab : {"Attendance", "Leave"}) {
        ASSERT_TRUE(chooseTab(page, QString::fromLatin1(tab)));
        ASSERT_TRUE(layoutSettles(&window.window));
    }
    window.resize(420, 800);
    auto* column = page->findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    for (const char* tab : {"Staff directory", "Attendance", "Leave"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(chooseTab(page, QString::fromLatin1(tab)));
        ASSERT_TRUE(layoutSettles(&window.window));
        EXPECT_LE(column->widget()->width(), column->viewport()->width())
            << "the page is wider than its window";
        QWidget* box = boxOfThePage(page);
        ASSERT_NE(box, nullptr);
        const QRect view(column->viewport()->mapTo(&window.window, QPoint(0, 0)),
                         column->viewport()->size());
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || qobject_cast<QTabBar*>(button->parentWidget()))
                continue;
            const QRect at(button->mapTo(&window.window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(at.right() <= view.right())
                << visibleText(button).toStdString() << " is cut at the window's right edge";
        }
    }
}

// An administrator records a leave for today at 1366 by 768 and 1366 by 600: the register lists the
// latest start first, so the new record goes below the leave already planned, out of sight, yet
// the register brings it into its own view as it comes back; the page itself stays where it was,
// its counters in sight.
TEST(BoxesInPage, ALeaveJustRecordedIsInViewAndThePageStaysPut) {
    const DashboardSchool made = longListsSchool();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString period = QStringLiteral("Annual · ") + today + QStringLiteral(" → ") + today;
    for (const QSize size : {QSize(1366, 768), QSize(1366, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " by " + std::to_string(size.height()));
        AppWindow window(size.width(), size.height());
        ASSERT_TRUE(
            openWithRows(window, made, QStringLiteral("/staff"), QStringLiteral("Walk Staff 16")));
        QWidget* page = window.page();
        ASSERT_TRUE(chooseTab(page, QStringLiteral("Leave")));
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("Leave register")));
        auto* column = page->findChild<QScrollArea*>();
        ASSERT_NE(column, nullptr);
        ASSERT_TRUE(layoutSettles(&window.window));
        const int stood = column->verticalScrollBar()->value();
        ASSERT_TRUE(press(page, QStringLiteral("Record leave")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(press(dialog, QStringLiteral("Create leave record")));
        EXPECT_EQ(snackBarSaying(page, QStringLiteral("Leave record created.")),
                  QStringLiteral("Leave record created."));
        // In the register's own window, whole.
        const auto inTheRegister = [&] {
            QWidget* entry = findWidgetByText(page, period);
            QScrollArea* list = nullptr;
            for (QWidget* up = entry ? entry->parentWidget() : nullptr; up && !list;
                 up = up->parentWidget())
                list = qobject_cast<QScrollArea*>(up);
            return list && list->viewport()->rect().contains(
                               QRect(entry->mapTo(list->viewport(), QPoint(0, 0)), entry->size()));
        };
        EXPECT_TRUE(waitUntil(inTheRegister)) << period.toStdString() << " is not in view";
        ASSERT_TRUE(layoutSettles(&window.window));
        EXPECT_EQ(column->verticalScrollBar()->value(), stood) << "the page moved by itself";
        // Recorded for another day, so that each size records a new one.
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.staff_leave SET start_date = start_date - 400, "
                           "end_date = end_date - 400 WHERE school_id = $1::uuid AND "
                           "start_date = current_date RETURNING id"),
            {made.school.id});
    }
}

} // namespace
} // namespace velmora::test
