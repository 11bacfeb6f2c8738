// The frame every workspace page stands in: a load's reply shown only while it is the latest,
// its failure told in the banner with "Retry", F5, Refresh and Retry loading again, and the place
// a reload keeps, in the page's column, in a list that scrolls in its own area and in a list made
// once in a column drawn anew, let go once the page is laid out.
#include "app/theme/app_resources.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/bring_into_view.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/responsive.h"
#include "platform/base/errors.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/layout_settles.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace velmora;
using namespace velmora::app;

namespace {

// What one load of the stand-in page answers, after a while.
struct Reply {
    int afterMs;
    QString text;                       // shown when it arrives
    std::function<void()> failure = {}; // thrown instead, when set
};

// Replies in the order the loads start; how many were applied, kept outside the page so that a
// reply arriving after the page is gone can be seen not to touch it.
struct Script {
    QList<Reply> replies;
    int started = 0;
    int applied = 0;
};

QCoro::Task<QString> answer(Reply reply) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(reply.afterMs);
    co_await timer;
    if (reply.failure)
        reply.failure();
    co_return reply.text;
}

// The read of the next load a page starts: the script's next reply, in its time.
WorkspacePage::Read<QString> nextRead(Script& script) {
    const Reply reply = script.replies.value(script.started++, Reply{0, "No more"});
    return [reply]() -> QCoro::Task<QString> {
        QCoro::Task<QString> answered = answer(reply);
        co_return co_await std::move(answered);
    };
}

// A page as an area would write one: a reply shown in its body, a control of its own that loads
// again at once (as "Show archived" does), and the frame's reload.
class StandInPage : public WorkspacePage {
public:
    explicit StandInPage(std::shared_ptr<Script> script)
        : m_script(std::move(script))
        , m_shown(new QLabel) {
        setSubtitle(QStringLiteral("A page standing in for any workspace page."));
        auto* archived = new QPushButton(QStringLiteral("Show archived"));
        addAction(archived);
        body()->addWidget(m_shown);
        setReload([this] { load(); });
        connect(archived, &QPushButton::clicked, this, [this] { load(); });
        load();
    }

    QCoro::Task<void> load() {
        Read<QString> read = nextRead(*m_script);
        const std::shared_ptr<Script> script = m_script;
        co_await loadLatest<QString>(std::move(read), [this, script](QString text) {
            ++script->applied;
            m_shown->setText(text);
        });
    }

private:
    std::shared_ptr<Script> m_script;
    QLabel* m_shown;
};

const auto ourSentence = [] { throw FormatError(QStringLiteral("Class name is required.")); };
const auto foreignFailure = [] { throw NetworkError(QStringLiteral("Connection refused")); };
const QString connectionWords =
    QStringLiteral("Connection problem — Please check your internet connection and try again.");

QAbstractButton* refreshOf(QWidget* page) {
    for (auto* button : page->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QLatin1String("Refresh"))
            return button;
    }
    return nullptr;
}

// A page whose reply is a list, with a section under it that opens on a click to a list of its
// own.
class ListWithDetailsPage : public WorkspacePage {
public:
    explicit ListWithDetailsPage(std::shared_ptr<Script> script)
        : m_script(std::move(script))
        , m_list(new QLabel) {
        auto* details = new QLabel(lines(QStringLiteral("Detail"), 120));
        body()->addWidget(m_list);
        body()->addWidget(new ExpandableSection(QStringLiteral("Details"),
                                                QStringLiteral("Opens under the list"), details));
        setReload([this] { load(); });
        load();
    }

    static QString lines(const QString& name, int count) {
        QStringList shown;
        for (int line = 1; line <= count; ++line)
            shown.append(name + QLatin1Char(' ') + QString::number(line));
        return shown.join(QLatin1Char('\n'));
    }

    QCoro::Task<void> load() {
        Read<QString> read = nextRead(*m_script);
        co_await loadLatest<QString>(std::move(read),
                                     [this](QString text) { m_list->setText(text); });
    }

private:
    std::shared_ptr<Script> m_script;
    QLabel* m_list;
};

// A page that draws its list into a scroll area of its own, as the staff and attendance pages do:
// the rows drawn anew at each redraw, and, when the page draws its own busy state, a busy line in
// their place while it loads.
class OwnListPage : public WorkspacePage {
public:
    OwnListPage(std::shared_ptr<Script> script, Busy busy)
        : m_script(std::move(script))
        , m_list(new KeptScrollArea) {
        setBusyLook(busy);
        m_list->setFixedHeight(300);
        body()->addWidget(new QLabel(QStringLiteral("Learners")));
        body()->addWidget(m_list);
        setReload([this] { load(); });
        connect(this, &WorkspacePage::loadingChanged, this, [this] { redraw(); });
        load();
    }

    QScrollBar* listBar() const { return m_list->verticalScrollBar(); }

    void redraw() {
        if (isLoading())
            m_list->setContent(new QLabel(QStringLiteral("Loading…")));
        else
            m_list->setContent(
                new QLabel(ListWithDetailsPage::lines(QStringLiteral("Learner"), 120)));
    }

    QCoro::Task<void> load() {
        Read<QString> read = nextRead(*m_script);
        co_await loadLatest<QString>(std::move(read), [](QString) {});
    }

private:
    std::shared_ptr<Script> m_script;
    KeptScrollArea* m_list;
};

// A page that draws its whole column anew at each change, as the results and portal pages do,
// around a list it makes once, a kept area or a table view, which scrolls both ways and is filled
// again at each drawing. While the page loads, its column leaves the list out or holds it with no
// rows, or the loading view stands in for the body.
class ColumnPage : public WorkspacePage {
public:
    enum class List { Area, Table };
    enum class WhileLoading { LeftOut, Emptied };

    ColumnPage(std::shared_ptr<Script> script, Busy busy, List kind, WhileLoading whileLoading)
        : m_script(std::move(script))
        , m_whileLoading(whileLoading) {
        setBusyLook(busy);
        if (kind == List::Area) {
            m_list = new KeptScrollArea(KeptScrollArea::Scrolls::BothWays);
        } else {
            auto* table = new QTableWidget(0, 30);
            keepPlaceOf(table);
            m_list = table;
        }
        m_list->setFixedSize(400, 300);
        keepAcrossRedraws(m_list, this);
        setReload([this] { load(); });
        connect(this, &WorkspacePage::loadingChanged, this, [this] { redraw(); });
        redraw();
        load();
    }

    // Null once the list is gone with a column.
    QAbstractScrollArea* list() const { return m_list; }

    void redraw() {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(new QLabel(QStringLiteral("Learners")));
        const bool rows = !isLoading();
        if (m_list && (rows || m_whileLoading == WhileLoading::Emptied)) {
            fill(rows ? 120 : 0);
            layout->addWidget(m_list);
        }
        showContent(column);
    }

    QCoro::Task<void> load() {
        Read<QString> read = nextRead(*m_script);
        co_await loadLatest<QString>(std::move(read), [](QString) {});
    }

private:
    void fill(int count) {
        if (auto* area = qobject_cast<KeptScrollArea*>(m_list.data())) {
            auto* rows =
                new QLabel(ListWithDetailsPage::lines(QString(80, QLatin1Char('W')), count));
            area->setContent(rows);
            return;
        }
        auto* table = static_cast<QTableWidget*>(m_list.data());
        table->setRowCount(0);
        table->setRowCount(count);
        for (int row = 0; row < count; ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                table->setItem(row, column, new QTableWidgetItem(QStringLiteral("Mark")));
        }
    }

    std::shared_ptr<Script> m_script;
    WhileLoading m_whileLoading;
    QPointer<QAbstractScrollArea> m_list;
};

// A page whose card under its heading reads rows of its own once the page has loaded, as the
// dashboard's cards do: a reload takes the card away and builds it anew, and its rows come later.
class LateCardPage : public WorkspacePage {
public:
    explicit LateCardPage(std::shared_ptr<Script> script)
        : m_script(std::move(script))
        , m_card(new QLabel) {
        setBusyLook(Busy::InPage);
        body()->addWidget(new QLabel(QStringLiteral("Today")));
        body()->addWidget(m_card);
        setReload([this] { load(); });
        connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) {
            m_card->clear();
            if (!loading)
                readCard();
        });
        load();
    }

    QLabel* card() const { return m_card; }

    QCoro::Task<void> load() {
        Read<QString> read = nextRead(*m_script);
        co_await loadLatest<QString>(std::move(read), [](QString) {});
    }

private:
    QCoro::Task<void> readCard() {
        QPointer<QLabel> card(m_card);
        const QString rows =
            co_await answer(Reply{200, ListWithDetailsPage::lines(QStringLiteral("Lesson"), 120)});
        if (card)
            card->setText(rows);
    }

    std::shared_ptr<Script> m_script;
    QLabel* m_card;
};

// A page whose two wide sections stand side by side from 600 pixels and one under the other
// below, as a page with a phone layout arranges itself.
class ArrangedPage : public WorkspacePage {
public:
    ArrangedPage() {
        auto* row = new QWidget;
        m_row = new QBoxLayout(QBoxLayout::LeftToRight, row);
        for (const char* name : {"Filters", "Counts"}) {
            auto* section = new QLabel(QString::fromLatin1(name));
            section->setMinimumWidth(250);
            m_row->addWidget(section);
        }
        body()->addWidget(row);
    }

protected:
    bool arrangeFor(int width) override {
        const auto direction = width >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (direction == m_row->direction())
            return false;
        m_row->setDirection(direction);
        return true;
    }

private:
    QBoxLayout* m_row;
};

} // namespace

// Resized across its breakpoint in one step, the page takes its new arrangement in that same
// resize: the column is at no moment wider than the page, nothing is cut at its right edge.
TEST(WorkspacePage, ArrangesItselfForANewWidthBeforeItIsLaidOut) {
    initResources();
    QWidget window;
    window.resize(1000, 500);
    auto* page = new ArrangedPage;
    page->setParent(&window);
    page->resize(900, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const int width : {420, 900, 340, 640}) {
        // No turn of the event loop between the resize and the look.
        page->resize(width, 500);
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << width;
        const QStringList cut = test::cutAtRightEdge(page);
        EXPECT_TRUE(cut.isEmpty()) << width << ": " << cut.join(QStringLiteral("; ")).toStdString();
    }
}

TEST(WorkspacePage, ShowsTheLatestReplyAndTellsAFailureWithRetry) {
    initResources();
    // How the second load starts: "" none, or the control the user presses.
    enum class Again { None, WhileFirstRuns, Retry, Refresh, F5 };
    struct Case {
        const char* name;
        QList<Reply> replies;
        Again again;
        QString shown;  // the text the page shows at the end
        QString banner; // the banner's sentence at the end; empty: hidden
        int applied;
    };
    const QList<Case> cases = {
        {"a reply is shown", {{10, "Basic 7A"}}, Again::None, "Basic 7A", "", 1},
        {"our own sentence as written",
         {{10, "", ourSentence}},
         Again::None,
         "",
         "Class name is required.",
         0},
        {"a foreign failure in the generic words",
         {{10, "", foreignFailure}},
         Again::None,
         "",
         connectionWords,
         0},
        {"the older reply arriving last is dropped",
         {{300, "Active classes"}, {10, "Archived classes"}},
         Again::WhileFirstRuns,
         "Archived classes",
         "",
         1},
        {"Retry loads again and clears the banner",
         {{10, "", foreignFailure}, {10, "Basic 7A"}},
         Again::Retry,
         "Basic 7A",
         "",
         1},
        {"a failed reload keeps what the page showed",
         {{10, "Basic 7A"}, {10, "", foreignFailure}},
         Again::Refresh,
         "Basic 7A",
         connectionWords,
         1},
        {"F5 loads again", {{10, "Basic 7A"}, {10, "Basic 7B"}}, Again::F5, "Basic 7B", "", 2},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        auto script = std::make_shared<Script>();
        script->replies = scenario.replies;
        StandInPage page(script);
        QAbstractButton* refresh = refreshOf(&page);
        ASSERT_NE(refresh, nullptr);
        EXPECT_TRUE(page.isLoading());
        EXPECT_FALSE(refresh->isEnabled());
        page.resize(900, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

        if (scenario.again == Again::WhileFirstRuns) {
            ASSERT_TRUE(test::clickText(&page, QStringLiteral("Show archived")));
        } else if (scenario.again != Again::None) {
            ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
            EXPECT_TRUE(refresh->isEnabled());
            if (scenario.again == Again::Retry)
                ASSERT_TRUE(test::clickText(&page, QStringLiteral("Retry")));
            else if (scenario.again == Again::Refresh)
                test::clickWidget(refresh);
            else
                QTest::keyClick(&page, Qt::Key_F5);
            EXPECT_EQ(script->started, 2);
        }
        ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
        // Long enough for any older reply still on its way to arrive.
        QTest::qWait(400);
        if (!scenario.shown.isEmpty())
            EXPECT_TRUE(test::showsText(&page, scenario.shown));
        EXPECT_EQ(page.errorShown(), scenario.banner);
        if (!scenario.banner.isEmpty()) {
            EXPECT_TRUE(test::showsText(&page, scenario.banner));
            EXPECT_TRUE(test::showsText(&page, QStringLiteral("Retry")));
        }
        EXPECT_EQ(script->applied, scenario.applied);
    }
}

// Scrolled to the end of a list that a reload leaves shorter, the page stands at its new end; the
// user then opens the section under the list, in view: it opens where the user is, the page does
// not jump back to where the longer list had been.
TEST(WorkspacePage, AReloadedPageLetsItsOldPlaceGoOnceLaidOut) {
    initResources();
    auto script = std::make_shared<Script>();
    script->replies = {{10, ListWithDetailsPage::lines(QStringLiteral("Learner"), 120)},
                       {10, ListWithDetailsPage::lines(QStringLiteral("Learner"), 40)}};
    ListWithDetailsPage page(script);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
    ASSERT_TRUE(test::layoutSettles(&page));
    QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int before = bar->value();
    ASSERT_GT(before, 1000);

    QTest::keyClick(&page, Qt::Key_F5);
    ASSERT_TRUE(test::waitUntil([&] { return script->started == 2 && !page.isLoading(); }));
    ASSERT_TRUE(test::layoutSettles(&page));
    const int standing = bar->value();
    ASSERT_GT(standing, 0) << "the shorter list still scrolls";
    ASSERT_LT(standing, before - 500) << "the shorter list ends above the old place";

    ASSERT_TRUE(test::clickText(&page, QStringLiteral("Details")));
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > before; }));
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_EQ(bar->value(), standing) << "the page jumped without the user scrolling";
}

// Scrolled to the end of a list that scrolls in its own area, the user finds the list where they
// left it after the page reloads it or draws it anew, although the list was empty or hidden
// while the page loaded.
TEST(WorkspacePage, AListInItsOwnScrollAreaKeepsItsPlace) {
    initResources();
    struct Case {
        const char* name;
        WorkspacePage::Busy busy;
        bool reload; // else the page draws the list anew without a load
    };
    const QList<Case> cases = {
        {"reloaded while a busy line stands in for its rows", WorkspacePage::Busy::InPage, true},
        {"reloaded while the loading view stands in for the body", WorkspacePage::Busy::Body, true},
        {"drawn anew", WorkspacePage::Busy::InPage, false},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        auto script = std::make_shared<Script>();
        // The reload's reply takes long enough for the list to settle while it waits.
        script->replies = {{10, "first"}, {300, "again"}};
        OwnListPage page(script, scenario.busy);
        page.resize(900, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
        ASSERT_TRUE(test::layoutSettles(&page));
        QScrollBar* bar = page.listBar();
        bar->setValue(bar->maximum());
        const int before = bar->value();
        ASSERT_GT(before, 1000);

        if (scenario.reload) {
            QTest::keyClick(&page, Qt::Key_F5);
            ASSERT_TRUE(test::waitUntil([&] { return script->started == 2 && !page.isLoading(); }));
        } else {
            page.redraw();
        }
        ASSERT_TRUE(test::layoutSettles(&page));
        EXPECT_EQ(bar->value(), before);
    }
}

// A list the page makes once keeps its place both ways, scrolled to its far corner, although the
// page draws its whole column anew around it: through a reload while the column leaves it out or
// holds it with no rows, or while the loading view stands in for the body, and through a column
// drawn anew. So does a table view, which scrolls on bars of its own.
TEST(WorkspacePage, AListMadeOnceKeepsItsPlaceInAColumnDrawnAnew) {
    initResources();
    using List = ColumnPage::List;
    using WhileLoading = ColumnPage::WhileLoading;
    struct Case {
        const char* name;
        List list;
        WorkspacePage::Busy busy;
        WhileLoading whileLoading;
        bool reload; // else the page draws its column anew without a load
    };
    const QList<Case> cases = {
        {"an area left out of the column while the page reloads", List::Area,
         WorkspacePage::Busy::InPage, WhileLoading::LeftOut, true},
        {"an area while the loading view stands in for the body", List::Area,
         WorkspacePage::Busy::Body, WhileLoading::LeftOut, true},
        {"an area in a column drawn anew", List::Area, WorkspacePage::Busy::InPage,
         WhileLoading::LeftOut, false},
        {"a table emptied while the page reloads", List::Table, WorkspacePage::Busy::InPage,
         WhileLoading::Emptied, true},
        {"a table while the loading view stands in for the body", List::Table,
         WorkspacePage::Busy::Body, WhileLoading::LeftOut, true},
        {"a table in a column drawn anew", List::Table, WorkspacePage::Busy::InPage,
         WhileLoading::LeftOut, false},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        auto script = std::make_shared<Script>();
        // The reload's reply takes long enough for the page to settle while it waits.
        script->replies = {{10, "first"}, {300, "again"}};
        ColumnPage page(script, scenario.busy, scenario.list, scenario.whileLoading);
        page.resize(900, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
        ASSERT_TRUE(test::layoutSettles(&page));
        ASSERT_NE(page.list(), nullptr) << "the list went with the column";
        // Sideways, then down.
        const auto placeOf = [&page] {
            return std::pair(page.list()->horizontalScrollBar()->value(),
                             page.list()->verticalScrollBar()->value());
        };
        for (QScrollBar* bar :
             {page.list()->horizontalScrollBar(), page.list()->verticalScrollBar()})
            bar->setValue(bar->maximum());
        // Far from the start both ways (a table counts its steps in columns and rows).
        const std::pair<int, int> before = placeOf();
        ASSERT_GT(before.first, 10);
        ASSERT_GT(before.second, 50);

        if (scenario.reload) {
            QTest::keyClick(&page, Qt::Key_F5);
            ASSERT_TRUE(test::waitUntil([&] { return script->started == 2 && !page.isLoading(); }));
        } else {
            page.redraw();
        }
        ASSERT_TRUE(test::layoutSettles(&page));
        ASSERT_NE(page.list(), nullptr) << "the list went with the column";
        EXPECT_TRUE(page.list()->isVisible());
        EXPECT_EQ(placeOf(), before);
    }
}

// Scrolled to the end of a card whose rows come after the page has loaded, the user finds the
// page where they left it once the card's rows are back: the page waits for them.
TEST(WorkspacePage, AReloadedPageWaitsForRowsThatComeLater) {
    initResources();
    auto script = std::make_shared<Script>();
    script->replies = {{10, "first"}, {10, "again"}};
    LateCardPage page(script);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.card()->text().isEmpty(); }));
    ASSERT_TRUE(test::layoutSettles(&page));
    QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int before = bar->value();
    ASSERT_GT(before, 1000);

    QTest::keyClick(&page, Qt::Key_F5);
    ASSERT_TRUE(test::waitUntil([&] { return script->started == 2 && !page.isLoading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !page.card()->text().isEmpty(); }));
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_EQ(bar->value(), before);
}

TEST(WorkspacePage, AReplyArrivingAfterThePageClosedIsDropped) {
    auto script = std::make_shared<Script>();
    script->replies = {{50, "Basic 7A"}};
    auto* page = new StandInPage(script);
    page->show();
    delete page;
    QTest::qWait(200);
    EXPECT_EQ(script->started, 1);
    EXPECT_EQ(script->applied, 0);
}

// A box of its own height in a page that scrolls (a table, a register), standing partly below the
// window: the wheel over it first scrolls the page, one notch's step at a time, until the box
// stands whole in view, its rows still; then its rows while they can go that way, the page still;
// then the page, down to its end. Back up, with the pointer held still, the same in reverse: the
// page until the box stands whole in view, then its rows to their top, then the page to its top.
// In a window too short for its height the box stands only as high as the page can show whole.
TEST(WorkspacePage, TheWheelOverABoxOfItsOwnHeightBringsItIntoViewThenScrollsItsRows) {
    initResources();
    WorkspacePage page;
    auto* above = new QWidget;
    above->setFixedHeight(300);
    page.body()->addWidget(above);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    for (int n = 1; n <= 60; ++n)
        rowsLayout->addWidget(new QLabel(QStringLiteral("Row %1").arg(n)));
    auto* box = new KeptScrollArea(rows, KeptScrollArea::Scrolls::Down);
    standInPage(box, 520);
    page.body()->addWidget(box);
    auto* below = new QWidget;
    below->setFixedHeight(400);
    page.body()->addWidget(below);
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_EQ(box->height(), 520);
    auto* column = page.findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    ASSERT_FALSE(test::drawnInView(box)) << "the box is to stand in part below the window";
    QScrollBar* pageBar = column->verticalScrollBar();
    QScrollBar* rowsBar = box->verticalScrollBar();
    const int notch = QApplication::wheelScrollLines() * pageBar->singleStep();
    const auto boxTop = [&] { return box->mapTo(column->viewport(), QPoint(0, 0)).y(); };
    // Clear of the help button's corner, which the page's window reaches into here.
    const auto wholeInView = [&] {
        return boxTop() >= 0 &&
               boxTop() + box->height() <= column->viewport()->height() - helpButtonRoomIn(column);
    };

    // Over its first row, the part of it in sight, where the pointer then stays.
    QWidget* first = test::findWidgetByText(box, QStringLiteral("Row 1"));
    ASSERT_NE(first, nullptr);
    const QPoint pointer = first->mapTo(&page, first->rect().center());
    // Down: the page until the box stands whole in view, the rows still.
    int notches = 0;
    for (; !wholeInView() && notches < 200; ++notches) {
        const int before = pageBar->value();
        test::wheelAt(&page, pointer, -1);
        EXPECT_GT(pageBar->value(), before) << "a notch left the box cut by the window's edge";
        EXPECT_LE(pageBar->value() - before, notch) << "the page jumped";
        EXPECT_EQ(rowsBar->value(), 0) << "the rows scrolled in a box cut by the window's edge";
    }
    EXPECT_TRUE(wholeInView()) << "the box never came whole into view";
    EXPECT_GE(boxTop(), 0) << "the page went past the box";
    const int broughtTo = pageBar->value();
    // Then the rows to their end, the page still; then the page, a notch at a time.
    for (notches = 0; rowsBar->value() < rowsBar->maximum() && notches < 200; ++notches)
        test::wheelAt(&page, pointer, -1);
    EXPECT_EQ(rowsBar->value(), rowsBar->maximum());
    EXPECT_EQ(pageBar->value(), broughtTo) << "the page moved before the rows reached their end";
    for (notches = 0; pageBar->value() < pageBar->maximum() && notches < 200; ++notches) {
        const int before = pageBar->value();
        test::wheelAt(&page, pointer, -1);
        EXPECT_GT(pageBar->value(), before) << "a notch down did not move the page down";
        EXPECT_LE(pageBar->value() - before, notch) << "the page jumped";
    }
    EXPECT_EQ(pageBar->value(), pageBar->maximum()) << "the page never reached its end";
    // Up, the pointer where it was: the page until the box stands whole in view again, its rows
    // still at their end; then the rows to their top; then the page to its top.
    ASSERT_LT(boxTop(), 0) << "the box is to stand in part above the window";
    for (notches = 0; !wholeInView() && notches < 200; ++notches) {
        const int before = pageBar->value();
        test::wheelAt(&page, pointer, 1);
        EXPECT_LT(pageBar->value(), before) << "a notch left the box cut by the window's edge";
        EXPECT_LE(before - pageBar->value(), notch) << "the page jumped";
        EXPECT_EQ(rowsBar->value(), rowsBar->maximum())
            << "the rows scrolled in a box cut by the window's edge";
    }
    EXPECT_TRUE(wholeInView()) << "the box never came whole into view";
    const int backTo = pageBar->value();
    for (notches = 0; rowsBar->value() > 0 && notches < 200; ++notches)
        test::wheelAt(&page, pointer, 1);
    EXPECT_EQ(rowsBar->value(), 0);
    EXPECT_EQ(pageBar->value(), backTo) << "the page moved before the rows reached their top";
    for (notches = 0; pageBar->value() > 0 && notches < 200; ++notches) {
        const int before = pageBar->value();
        test::wheelAt(&page, pointer, 1);
        EXPECT_LT(pageBar->value(), before) << "a notch up did not move the page up";
        EXPECT_LE(before - pageBar->value(), notch) << "the page jumped";
    }
    EXPECT_EQ(pageBar->value(), 0) << "the page never reached its top";

    // A window shorter than the box: it stands as high as the page shows whole.
    page.resize(1000, 500);
    ASSERT_TRUE(test::layoutSettles(&page));
    EXPECT_LE(box->height(), column->viewport()->height() - responsive::floatingButtonRoom);
}

// A click on a button of a box of its own height that stands partly below the window acts where
// the button stands: the page stays still under the pointer from the press to the release, also
// after the click. The keyboard's focus coming into the box brings it into view whole.
TEST(WorkspacePage, AClickIntoABoxActsWhereItStandsAndTabBringsTheBoxWhole) {
    initResources();
    WorkspacePage page;
    auto* above = new QPushButton(QStringLiteral("Above"));
    above->setFixedHeight(560);
    page.body()->addWidget(above);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    int clicked = 0;
    for (int n = 1; n <= 30; ++n) {
        auto* row = new QPushButton(QStringLiteral("Row %1").arg(n));
        rowsLayout->addWidget(row);
        QObject::connect(row, &QPushButton::clicked, [&clicked] { ++clicked; });
    }
    auto* box = new KeptScrollArea(rows, KeptScrollArea::Scrolls::Down);
    standInPage(box, 520);
    page.body()->addWidget(box);
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::layoutSettles(&page));
    auto* column = page.findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    ASSERT_FALSE(test::drawnInView(box)) << "the box is to stand in part below the window";

    QWidget* first = test::findWidgetByText(box, QStringLiteral("Row 1"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(test::drawnInView(first));
    int moves = 0;
    const QMetaObject::Connection moving = QObject::connect(
        column->verticalScrollBar(), &QScrollBar::valueChanged, [&moves] { ++moves; });
    test::clickWhereItStands(first);
    ASSERT_TRUE(test::layoutSettles(&page));
    QObject::disconnect(moving);
    EXPECT_EQ(clicked, 1) << "the click did not reach the button it was pressed on";
    EXPECT_EQ(moves, 0) << "the page moved under the pointer";

    above->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(above, Qt::Key_Tab);
    ASSERT_TRUE(test::layoutSettles(&page));
    ASSERT_TRUE(box->isAncestorOf(QApplication::focusWidget()));
    const QRect shown(box->mapTo(column->viewport(), QPoint(0, 0)), box->size());
    EXPECT_TRUE(column->viewport()->rect().contains(shown)) << "Tab did not bring the box whole";
}

// Tab follows the page down as it stands, though a banner below the page's first button and the
// rows of a list were drawn after everything else, and passes over a list that holds controls
// onto its rows; a list of text alone that scrolls takes the focus itself, drawn with a ring, for
// its keys to scroll it, and one whose text fits does not.
TEST(WorkspacePage, TabFollowsThePageDownHoweverLateAPartWasDrawn) {
    initResources();
    WorkspacePage page;
    const auto button = [](const QString& text) {
        auto* made = new QPushButton(text);
        made->setObjectName(text);
        return made;
    };
    page.body()->addWidget(button(QStringLiteral("First")));
    auto* middle = new QVBoxLayout;
    page.body()->addLayout(middle);
    auto* rows = new KeptScrollArea(KeptScrollArea::Scrolls::Down);
    rows->setFixedHeight(90);
    page.body()->addWidget(rows);
    auto* text = new KeptScrollArea(KeptScrollArea::Scrolls::Down);
    text->setFixedHeight(90);
    page.body()->addWidget(text);
    auto* fitting = new KeptScrollArea(KeptScrollArea::Scrolls::Down);
    fitting->setFixedHeight(90);
    page.body()->addWidget(fitting);
    page.body()->addWidget(button(QStringLiteral("Last")));
    page.resize(800, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    // Drawn later.
    middle->addWidget(button(QStringLiteral("Banner")));
    auto* column = new QWidget;
    auto* buttons = new QVBoxLayout(column);
    for (const char* row : {"Row 1", "Row 2", "Row 3", "Row 4"})
        buttons->addWidget(button(QString::fromLatin1(row)));
    rows->setContent(column);
    text->setContent(new QLabel(QStringLiteral("Line\nLine\nLine\nLine\nLine\nLine\nLine\nLine")));
    fitting->setContent(new QLabel(QStringLiteral("One line")));
    ASSERT_TRUE(test::layoutSettles(&page));

    QStringList stops;
    QImage textFocused;
    page.findChild<QPushButton*>(QStringLiteral("First"))->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 12 && !stops.contains(QStringLiteral("Last")); ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        stops.append(focus == text ? QStringLiteral("the text") : focus->objectName());
        if (focus == text)
            textFocused = text->grab().toImage();
        QTest::keyClick(focus, Qt::Key_Tab);
        ASSERT_TRUE(test::layoutSettles(&page));
    }
    EXPECT_EQ(stops.join(QStringLiteral(", ")).toStdString(),
              "First, Banner, Row 1, Row 2, Row 3, Row 4, the text, Last");
    EXPECT_NE(text->grab().toImage(), textFocused) << "the text's list shows no focus";
}

// Tab down a page and Shift+Tab back up, through the page's own buttons and those of a box that
// scrolls in it: each button that takes the focus comes into sight clear of the shell's help
// button (56 px square, 20 px from the window's bottom right corner), also one already drawn whole
// where the button covers it.
TEST(WorkspacePage, TabBringsEachControlInClearOfTheHelpButton) {
    initResources();
    WorkspacePage page;
    const auto buttons = [](const QString& name, int count) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        for (int n = 1; n <= count; ++n)
            layout->addWidget(new QPushButton(name.arg(n)));
        return column;
    };
    page.body()->addWidget(buttons(QStringLiteral("Above %1"), 20));
    auto* box = new KeptScrollArea(buttons(QStringLiteral("In the box %1"), 30),
                                   KeptScrollArea::Scrolls::Down);
    standInPage(box, 300);
    page.body()->addWidget(box);
    page.body()->addWidget(buttons(QStringLiteral("Below %1"), 20));
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::layoutSettles(&page));
    const QRect helpButton(page.width() - 76, page.height() - 76, 56, 56);
    const auto focused = [] {
        const auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        return button ? button->text() : QStringLiteral("(no button focused)");
    };
    QStringList under;
    const auto walk = [&](Qt::KeyboardModifiers modifiers, const QString& to) {
        // At most a Tab for each button of the page.
        for (int step = 0; step < 70 && focused() != to; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            ASSERT_TRUE(test::layoutSettles(&page));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (QRect(focus->mapTo(&page, QPoint(0, 0)), focus->size()).intersects(helpButton) ||
                !test::drawnInView(focus))
                under.append(focused());
        }
        EXPECT_EQ(focused(), to);
    };
    test::findWidgetByText(&page, QStringLiteral("Above 1"))->setFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(walk(Qt::NoModifier, QStringLiteral("Below 20")));
    ASSERT_NO_FATAL_FAILURE(walk(Qt::ShiftModifier, QStringLiteral("Above 1")));
    EXPECT_EQ(under.join(QLatin1Char(' ')).toStdString(), "") << "under the help button";
}
