// The kit's list of many rows: it builds the rows in sight and a little around them, lays rows of
// any height one under the other with their words whole, follows the scroll areas it stands in
// (its own, or a page's column with other sections above it), keeps a row it is given again by
// key and lets go of every row it is not given again, keeps the focused row, lets Tab walk on past
// the rows built so far and on from a row whose drop-down was opened, Shift+Tab from below and End
// reach its last row, a screen reader reads all its rows in order, it keeps its place through a
// redraw of the same rows, and it keeps what the user opened in a row while it is hidden.
#include "app/theme/app_colors.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/responsive_row.h"
#include "tests/support/layout_settles.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::app;
using test::drawnInView;
using test::findWidgetByText;
using test::layoutSettles;

namespace {

constexpr int kRows = 3000;

// Row n: its name, a button, and on every seventh row a sentence long enough to wrap at a
// phone's width, so that rows differ in height.
QWidget* row(int n, int* built = nullptr) {
    if (built)
        ++*built;
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Row %1").arg(n)));
    if (n % 7 == 0) {
        auto* note = new QLabel(QStringLiteral("Row %1 carries a note long enough to wrap onto "
                                               "several lines when the window is as narrow as a "
                                               "phone held upright.")
                                    .arg(n));
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    layout->addLayout(texts, 1);
    layout->addWidget(new QPushButton(QStringLiteral("Open %1").arg(n)));
    return widget;
}

// Row n as a card whose texts and buttons stand side by side where it is wide enough, one under
// the other where not: it takes its arrangement when it is given its width.
QWidget* cardRow(int n) {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    for (const QString& line : {QStringLiteral("Card %1").arg(n), QStringLiteral("Its place"),
                                QStringLiteral("Its figures")})
        lines->addWidget(new QLabel(line));
    auto* buttons = new QWidget;
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->addWidget(new QPushButton(QStringLiteral("Details %1").arg(n)));
    buttonColumn->addWidget(new QPushButton(QStringLiteral("Suspend %1").arg(n)));
    auto* row = new ResponsiveRow(500, 12);
    row->addPart(texts, 1);
    row->addPart(buttons, 0);
    layout->addWidget(row);
    return card;
}

// The built rows' widgets in the list, in their order down the list.
QList<QWidget*> builtRows(const LongList& list) {
    QList<QWidget*> rows;
    for (int index = 0; index < list.count(); ++index) {
        if (QWidget* widget = list.rowWidget(index))
            rows.append(widget);
    }
    return rows;
}

// A window showing a list of rows in a scroll area of its own, or in a column under a heading
// taller than the window.
struct Scene {
    explicit Scene(bool inColumn, int width = 900, bool buttonBelow = false) {
        list = new LongList(6);
        auto* content = list;
        QWidget* column = nullptr;
        if (inColumn) {
            column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            auto* heading = new QLabel(QStringLiteral("Heading above the list"));
            heading->setMinimumHeight(2000);
            layout->addWidget(heading);
            layout->addWidget(list);
            layout->addWidget(new QLabel(QStringLiteral("Under the list")));
        }
        scroll = new KeptScrollArea(inColumn ? column : static_cast<QWidget*>(content));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(scroll);
        if (buttonBelow) {
            below = new QPushButton(QStringLiteral("Below the list"));
            layout->addWidget(below);
        }
        window.resize(width, 600);
        window.show();
    }

    void fill(int rows, int* built = nullptr) {
        list->setRows(
            rows, [built](int index) { return row(index, built); },
            [](int index) { return QStringLiteral("row-%1").arg(index); });
        EXPECT_TRUE(layoutSettles(&window));
    }

    QWidget window;
    LongList* list;
    KeptScrollArea* scroll;
    QPushButton* below = nullptr;
};

QString focusedText() {
    const auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    return button ? button->text() : QStringLiteral("(no button focused)");
}

// Whether the focused control stands where the shell's floating help button would cover it: a
// square of 56 px, 20 px from the window's bottom right corner.
bool focusUnderTheHelpButton(const QWidget& window) {
    const QWidget* focus = QApplication::focusWidget();
    const QRect button(window.width() - 76, window.height() - 76, 56, 56);
    return focus && QRect(focus->mapTo(&window, QPoint(0, 0)), focus->size()).intersects(button);
}

TEST(LongList, BuildsOnlyTheRowsAroundWhatIsInSight) {
    for (const bool inColumn : {false, true}) {
        SCOPED_TRACE(inColumn ? "in a page's column" : "in an area of its own");
        Scene scene(inColumn);
        int built = 0;
        scene.fill(kRows, &built);
        QScrollBar* bar = scene.scroll->verticalScrollBar();
        if (inColumn) {
            // Below the window, the list has built its first screen, met first when scrolling.
            EXPECT_FALSE(test::showsTextInView(scene.list, QStringLiteral("Row 0")));
            EXPECT_LT(built, 30);
            bar->setValue(bar->value() + 1800);
            ASSERT_TRUE(layoutSettles(&scene.window));
        }
        QWidget* first = findWidgetByText(scene.list, QStringLiteral("Row 0"));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(drawnInView(first));
        // The window shows about a dozen rows; a screen's height around them is built too.
        EXPECT_LT(built, 60);
        EXPECT_LT(builtRows(*scene.list).size(), 60);

        bar->setValue(bar->maximum());
        ASSERT_TRUE(layoutSettles(&scene.window));
        EXPECT_TRUE(test::showsTextInView(scene.list, QStringLiteral("Row 2999")));
        if (inColumn)
            EXPECT_TRUE(test::showsTextInView(&scene.window, QStringLiteral("Under the list")));
        EXPECT_EQ(findWidgetByText(scene.list, QStringLiteral("Row 1500")), nullptr)
            << "rows far out of sight are let go";
        EXPECT_LT(builtRows(*scene.list).size(), 80);
    }
}

// Rows of different heights stand one under the other with the list's spacing, at every width,
// and each is given the height its words need.
TEST(LongList, LaysRowsOfEveryHeightWithTheirWordsWhole) {
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("at " + std::to_string(width));
        Scene scene(false, width);
        scene.fill(kRows);
        QScrollBar* bar = scene.scroll->verticalScrollBar();
        for (const int place : {0, bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(place);
            ASSERT_TRUE(layoutSettles(&scene.window));
            ASSERT_GT(builtRows(*scene.list).size(), 5);
            for (int index = 1; index < scene.list->count(); ++index) {
                const QWidget* above = scene.list->rowWidget(index - 1);
                const QWidget* below = scene.list->rowWidget(index);
                if (above && below && above->geometry().bottom() + 1 + 6 != below->y())
                    ADD_FAILURE() << "rows " << index - 1 << " and " << index
                                  << " apart or overlapping";
            }
            EXPECT_EQ(test::textsDrawnShort(&scene.window).join(QLatin1Char('\n')).toStdString(),
                      "");
        }
    }
}

// Rows parted by lines: the line between two rows is drawn in the theme's divider colour, in the
// middle of the room between them.
TEST(LongList, RowsPartedByLinesShowTheLines) {
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    app::initResources();
    app::AppTheme::apply(*qApp);
    {
        QWidget window;
        auto* list = new LongList(13, LongList::Between::Line);
        (new QVBoxLayout(&window))->addWidget(list);
        list->setRows(3, [](int index) { return new QLabel(QStringLiteral("Row %1").arg(index)); });
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(layoutSettles(&window));
        const QWidget* first = list->rowWidget(0);
        const QImage drawn = list->grab().toImage();
        const int middle = first->geometry().bottom() + 1 + 6;
        EXPECT_EQ(drawn.pixel(list->width() / 2, middle),
                  QColor::fromRgba(app::colors::divider).rgb());
    }
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
}

// A redraw that keeps a row keeps its widget; one that leaves it out lets it go; with no rows
// the list shows what stands in for them.
TEST(LongList, ARowGivenAgainByKeyIsNotBuiltAgain) {
    Scene scene(false);
    int built = 0;
    scene.list->setEmpty(new QLabel(QStringLiteral("Nothing found.")));
    scene.fill(kRows, &built);
    QWidget* fifth = findWidgetByText(scene.list, QStringLiteral("Row 5"));
    ASSERT_NE(fifth, nullptr);
    const int before = built;
    // Every odd row filtered away: rows 1, 3, 5… keep their keys.
    scene.list->setRows(
        kRows / 2, [&built](int index) { return row(index * 2 + 1, &built); },
        [](int index) { return QStringLiteral("row-%1").arg(index * 2 + 1); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(findWidgetByText(scene.list, QStringLiteral("Row 5")), fifth);
    EXPECT_EQ(findWidgetByText(scene.list, QStringLiteral("Row 4")), nullptr);
    EXPECT_LT(built - before, 40) << "only rows that came into sight are built";

    scene.list->setRows(0, [](int index) { return row(index); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_TRUE(test::showsTextInView(scene.list, QStringLiteral("Nothing found.")));
    EXPECT_EQ(findWidgetByText(scene.list, QStringLiteral("Row 5")), nullptr);
}

// A list hidden for a while (set aside while a page draws its column anew) keeps the rows it had
// built: shown again, it does not build them anew.
TEST(LongList, AListHiddenForAWhileKeepsItsRows) {
    Scene scene(false);
    int built = 0;
    scene.fill(kRows, &built);
    QWidget* fifth = findWidgetByText(scene.list, QStringLiteral("Row 5"));
    ASSERT_NE(fifth, nullptr);
    const int before = built;
    scene.scroll->hide();
    scene.fill(kRows, &built);
    scene.scroll->show();
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(findWidgetByText(scene.list, QStringLiteral("Row 5")), fifth);
    EXPECT_EQ(built, before);
}

// Tab walks the rows' buttons in order past the rows first built, the view following; the
// focused row stays while the user scrolls away from it.
TEST(LongList, TabWalksOnAndTheFocusedRowStays) {
    Scene scene(false);
    scene.window.activateWindow();
    scene.fill(kRows);
    QWidget* first = findWidgetByText(scene.list, QStringLiteral("Open 0"));
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    for (int n = 1; n <= 40; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(layoutSettles(&scene.window));
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused->text(), QStringLiteral("Open %1").arg(n));
        EXPECT_TRUE(drawnInView(focused));
    }
    QWidget* focused = QApplication::focusWidget();
    QScrollBar* bar = scene.scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(QApplication::focusWidget(), focused) << "the focused row was let go";
    bar->setValue(0);
    ASSERT_TRUE(layoutSettles(&scene.window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(),
              QStringLiteral("Open 41"));
}

// The same rows drawn again (a reload) stand where they stood: the row at the foot of the view
// stays in view, at a scroll place the rows above it were only guessed for.
TEST(LongList, TheSameRowsDrawnAgainKeepThePlace) {
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("at " + std::to_string(width));
        Scene scene(false, width);
        scene.fill(kRows);
        QScrollBar* bar = scene.scroll->verticalScrollBar();
        bar->setValue(bar->maximum() * 2 / 3);
        ASSERT_TRUE(layoutSettles(&scene.window));
        const int place = bar->value();
        QString lowest;
        for (QWidget* widget : builtRows(*scene.list)) {
            if (drawnInView(widget))
                lowest = test::drawnTexts(widget).value(0);
        }
        ASSERT_FALSE(lowest.isEmpty());
        scene.fill(kRows);
        EXPECT_EQ(bar->value(), place);
        EXPECT_TRUE(test::showsTextInView(scene.list, lowest)) << lowest.toStdString();
    }
}

// Cards that arrange themselves for their width, scrolled back up a screen at a time as a user
// does: the rows built again above the view are measured as they will stand, so the card at the
// top of the view stays where it was drawn.
TEST(LongList, RowsBuiltAgainAsTheUserScrollsBackKeepTheViewStill) {
    Scene scene(false);
    scene.list->setRows(
        400, [](int index) { return cardRow(index); },
        [](int index) { return QStringLiteral("card-%1").arg(index); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    QScrollBar* bar = scene.scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(layoutSettles(&scene.window));
    for (int step = 0; step < 12; ++step) {
        bar->setValue(bar->value() - 400);
        QWidget* top = nullptr;
        for (QWidget* widget : builtRows(*scene.list)) {
            if (drawnInView(widget)) {
                top = widget;
                break;
            }
        }
        ASSERT_NE(top, nullptr);
        const QLabel* drawn = top->findChild<QLabel*>();
        const QString name = drawn->text();
        const QPoint drawnAt = drawn->mapTo(scene.scroll->viewport(), QPoint(0, 0));
        ASSERT_TRUE(layoutSettles(&scene.window));
        const QWidget* now = findWidgetByText(scene.list, name);
        ASSERT_NE(now, nullptr) << name.toStdString() << " is gone after it was drawn";
        EXPECT_EQ(now->mapTo(scene.scroll->viewport(), QPoint(0, 0)), drawnAt)
            << name.toStdString() << " moved after it was drawn";
    }
}

// A page moved into another frame (the window crossing from a desktop's width to a phone's) is
// hidden for the move: the rows it had built come back as the user left them, a card opened
// still open.
TEST(LongList, ARowOpenedStaysOpenThroughAMoveIntoAnotherFrame) {
    Scene scene(false);
    scene.list->setRows(
        40,
        [](int index) {
            return new ExpandableSection(
                QStringLiteral("Card %1").arg(index), QStringLiteral("Its subtitle"),
                new QLabel(QStringLiteral("Details of card %1").arg(index)));
        },
        [](int index) { return QStringLiteral("card-%1").arg(index); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    ASSERT_TRUE(test::clickText(scene.list, QStringLiteral("Card 3")));
    ASSERT_TRUE(layoutSettles(&scene.window));
    ASSERT_TRUE(test::showsTextInView(scene.list, QStringLiteral("Details of card 3")));

    QWidget narrowFrame;
    auto* layout = new QVBoxLayout(&narrowFrame);
    scene.scroll->hide();
    scene.scroll->setParent(&narrowFrame);
    layout->addWidget(scene.scroll);
    narrowFrame.resize(420, 600);
    narrowFrame.show();
    scene.scroll->show();
    ASSERT_TRUE(layoutSettles(&narrowFrame));
    EXPECT_TRUE(test::showsTextInView(scene.list, QStringLiteral("Details of card 3")));
}

// Rows that share a key (two rows read alike) are each kept or let go: none is left drawn where
// the list no longer has it, whatever the redraw gives again.
TEST(LongList, RowsSharingAKeyLeaveNoRowBehind) {
    Scene scene(false);
    const QStringList texts{QStringLiteral("Ama Mensah"), QStringLiteral("Ama Mensah"),
                            QStringLiteral("Kofi Boateng")};
    scene.list->setRows(
        3, [&](int index) { return new QLabel(texts.at(index)); },
        [](int index) { return index < 2 ? QStringLiteral("same") : QStringLiteral("other"); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(test::drawnTexts(scene.list).size(), 3);
    // A filter keeps one row of the shared key; then one keeps none of them.
    scene.list->setRows(
        1, [&](int) { return new QLabel(texts.at(0)); },
        [](int) { return QStringLiteral("same"); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(test::drawnTexts(scene.list).join(QLatin1Char('|')).toStdString(), "Ama Mensah");
    scene.list->setRows(
        1, [&](int) { return new QLabel(QStringLiteral("Esi Owusu")); },
        [](int) { return QStringLiteral("new"); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(test::drawnTexts(scene.list).join(QLatin1Char('|')).toStdString(), "Esi Owusu");
}

// Home and End pressed in a row go to the first and the last row, with the focus on its control
// and the row in sight, in a list with its own scroll area and in a page's column.
TEST(LongList, HomeAndEndReachTheFirstAndTheLastRow) {
    for (const bool inColumn : {false, true}) {
        SCOPED_TRACE(inColumn ? "in a page's column" : "in an area of its own");
        Scene scene(inColumn);
        scene.window.activateWindow();
        scene.fill(kRows);
        ASSERT_TRUE(test::scrollUntilInView(&scene.window, QStringLiteral("Open 3")));
        findWidgetByText(scene.list, QStringLiteral("Open 3"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        ASSERT_TRUE(layoutSettles(&scene.window));
        EXPECT_EQ(focusedText().toStdString(), "Open 2999");
        EXPECT_TRUE(drawnInView(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(layoutSettles(&scene.window));
        EXPECT_EQ(focusedText().toStdString(), "Open 2998");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        ASSERT_TRUE(layoutSettles(&scene.window));
        EXPECT_EQ(focusedText().toStdString(), "Open 0");
        EXPECT_TRUE(drawnInView(QApplication::focusWidget()));
    }
}

// Tab down a list in a page's frame filling the window, End and Shift+Tab: the control that takes
// the focus comes into sight clear of the help button in the window's corner, also one already
// drawn whole where the button covers it.
TEST(LongList, TheKeyboardBringsTheFocusInClearOfTheHelpButton) {
    QWidget window;
    auto* page = new WorkspacePage;
    auto* list = new LongList(6);
    page->body()->addWidget(list);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    list->setRows(
        kRows, [](int index) { return row(index); },
        [](int index) { return QStringLiteral("row-%1").arg(index); });
    ASSERT_TRUE(layoutSettles(&window));
    findWidgetByText(list, QStringLiteral("Open 0"))->setFocus(Qt::TabFocusReason);
    QStringList under;
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        ASSERT_TRUE(layoutSettles(&window));
        if (focusUnderTheHelpButton(window) || !drawnInView(QApplication::focusWidget()))
            under.append(focusedText());
    };
    // Down past a window's height of rows.
    for (int tab = 0; tab < 20; ++tab)
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_End));
    EXPECT_EQ(focusedText().toStdString(), "Open 2999");
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(under.join(QLatin1Char(' ')).toStdString(), "") << "under the help button";
}

// End to a last row that has no control: the focus goes on to the nearest row that has one, in
// sight, not left behind on the row it was pressed in, out of sight.
TEST(LongList, EndToARowWithoutAControlFocusesTheNearestRowWithOne) {
    Scene scene(false);
    scene.window.activateWindow();
    scene.list->setRows(
        300,
        [](int n) {
            if (n < 297)
                return row(n);
            return static_cast<QWidget*>(new QLabel(QStringLiteral("Closed %1").arg(n)));
        },
        [](int n) { return QStringLiteral("row-%1").arg(n); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    findWidgetByText(scene.list, QStringLiteral("Open 0"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(focusedText().toStdString(), "Open 296");
    EXPECT_TRUE(drawnInView(QApplication::focusWidget()));
    EXPECT_TRUE(drawnInView(scene.list->rowWidget(299)));
}

// End among tall cards of two heights in a section of a page's column: the cards measured on the
// way change the heights guessed for the others, and the list, its section and the column grow as
// they do, one level of layouts after the other; the view follows the last card until it stands
// whole in view.
TEST(LongList, EndFollowsTheLastCardWhileTheListTakesItsHeight) {
    QWidget window;
    // The list in a section of the column, as a page's body holds it.
    auto* list = new LongList(12);
    auto* section = new QWidget;
    (new QVBoxLayout(section))->addWidget(list);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(new QLabel(QStringLiteral("Heading above the list")));
    layout->addWidget(section);
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(new KeptScrollArea(column));
    window.resize(1100, 830);
    window.show();
    window.activateWindow();
    list->setRows(
        1000,
        [](int n) {
            auto* card = new QWidget;
            auto* lines = new QVBoxLayout(card);
            lines->addWidget(new QLabel(QStringLiteral("Card %1").arg(n)));
            for (int line = 0; line < 6 + (n % 3 == 0 ? 1 : 0); ++line)
                lines->addWidget(new QLabel(QStringLiteral("A line of the card")));
            lines->addWidget(new QPushButton(QStringLiteral("Open %1").arg(n)));
            return card;
        },
        [](int n) { return QStringLiteral("card-%1").arg(n); });
    ASSERT_TRUE(layoutSettles(&window));
    findWidgetByText(list, QStringLiteral("Open 0"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    ASSERT_TRUE(layoutSettles(&window));
    EXPECT_EQ(focusedText().toStdString(), "Open 999");
    EXPECT_TRUE(drawnInView(list->rowWidget(999)));
}

// End to a row far taller than the others, the first not measured yet among rows all measured
// before (scrolled through, then a row added): the height that row adds moves nothing else the
// list knows, and the list still takes it, so the row stands whole in view.
TEST(LongList, EndToARowTallerThanTheOthersShowsItWhole) {
    Scene scene(false);
    scene.window.activateWindow();
    const auto rowOf = [](int n) {
        auto* row = new QWidget;
        auto* lines = new QVBoxLayout(row);
        for (int line = 0; line < (n == 299 ? 12 : 1); ++line)
            lines->addWidget(new QLabel(QStringLiteral("Row %1, line %2").arg(n).arg(line)));
        lines->addWidget(new QPushButton(QStringLiteral("Open %1").arg(n)));
        return row;
    };
    const auto keyOf = [](int n) { return QStringLiteral("row-%1").arg(n); };
    scene.list->setRows(299, rowOf, keyOf);
    ASSERT_TRUE(layoutSettles(&scene.window));
    QScrollBar* bar = scene.scroll->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 300);
        ASSERT_TRUE(layoutSettles(&scene.window));
    }
    bar->setValue(0);
    scene.list->setRows(300, rowOf, keyOf);
    ASSERT_TRUE(layoutSettles(&scene.window));
    findWidgetByText(scene.list, QStringLiteral("Open 0"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(focusedText().toStdString(), "Open 299");
    EXPECT_TRUE(drawnInView(scene.list->rowWidget(299)));
}

// End among rows taller than those of the list's first screen: the heights measured on the way
// move none of the rows guessed for, nor the place End went to, so only the rows in reach of the
// last one are built, none of those the view would pass while the heights settled.
TEST(LongList, EndBuildsOnlyTheRowsInReachOfTheLastRow) {
    Scene scene(false);
    scene.window.activateWindow();
    QList<int> built;
    scene.list->setRows(
        1000,
        [&built](int n) {
            built.append(n);
            auto* row = new QWidget;
            auto* lines = new QVBoxLayout(row);
            for (int line = 0; line < (n < 50 ? 1 : 5); ++line)
                lines->addWidget(new QLabel(QStringLiteral("Row %1, line %2").arg(n).arg(line)));
            lines->addWidget(new QPushButton(QStringLiteral("Open %1").arg(n)));
            return row;
        },
        [](int n) { return QStringLiteral("row-%1").arg(n); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    findWidgetByText(scene.list, QStringLiteral("Open 0"))->setFocus(Qt::TabFocusReason);
    built.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(focusedText().toStdString(), "Open 999");
    EXPECT_TRUE(drawnInView(scene.list->rowWidget(999)));
    ASSERT_FALSE(built.isEmpty());
    // The view and a view's height above it hold fewer than 20 of these rows.
    EXPECT_GE(*std::min_element(built.begin(), built.end()), 980) << built.size() << " built";
}

// Shift+Tab from a control below the list lands on the list's last row, not on the last one
// built, and shows it; Tab from there goes on to the control below.
TEST(LongList, ShiftTabFromBelowLandsOnTheLastRow) {
    Scene scene(false, 900, true);
    scene.window.activateWindow();
    scene.fill(kRows);
    scene.below->setFocus(Qt::TabFocusReason);
    QTest::keyClick(scene.below, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(focusedText().toStdString(), "Open 2999");
    EXPECT_TRUE(drawnInView(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), scene.below);
}

// A screen reader finds a list of every row, built or not, in list order, each named by the
// first text it shows, however the rows were built; a built row's controls are reached through
// it.
TEST(LongList, AScreenReaderReadsEveryRowInListOrder) {
    Scene scene(false);
    scene.fill(kRows);
    // Rows of the first screen built again after others: built in another order than listed.
    QScrollBar* bar = scene.scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(layoutSettles(&scene.window));
    bar->setValue(0);
    ASSERT_TRUE(layoutSettles(&scene.window));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(scene.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), kRows);
    for (const int index : {0, 1, 2, 7, 1500, 2998, 2999}) {
        SCOPED_TRACE("row " + std::to_string(index));
        QAccessibleInterface* row = list->child(index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Row %1").arg(index));
        EXPECT_EQ(row->parent(), list);
        EXPECT_EQ(list->indexOfChild(row), index);
    }
    QAccessibleInterface* first = list->child(0);
    bool buttonFound = false;
    for (int index = 0; index < first->childCount(); ++index)
        buttonFound =
            buttonFound || first->child(index)->text(QAccessible::Name) == QStringLiteral("Open 0");
    EXPECT_TRUE(buttonFound) << "the first row's button is not reached through it";

    scene.list->setEmpty(new QLabel(QStringLiteral("Nothing found.")));
    scene.list->setRows(0, [](int index) { return row(index); });
    ASSERT_TRUE(layoutSettles(&scene.window));
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Nothing found."));
}

} // namespace

// A drop-down opened in a row holds its list in a window of its own: Tab still goes from that
// row to the next one after the rows are drawn again, a new row among them.
TEST(LongList, TabGoesOnToTheNextRowAfterADropDownWasOpened) {
    Scene scene(false, 900, true);
    scene.window.activateWindow();
    const auto fill = [&scene](const QStringList& names) {
        scene.list->setRows(
            static_cast<int>(names.size()),
            [names](int index) {
                auto* widget = new QWidget;
                auto* layout = new QHBoxLayout(widget);
                auto* house = new QComboBox;
                house->setObjectName(names.at(index));
                house->addItems({QStringLiteral("Red House"), QStringLiteral("Blue House")});
                layout->addWidget(new QLabel(names.at(index)));
                layout->addWidget(house);
                return widget;
            },
            [names](int index) { return names.at(index); });
        ASSERT_TRUE(layoutSettles(&scene.window));
    };
    fill({QStringLiteral("Ama"), QStringLiteral("Kofi")});
    auto* kofi = scene.list->findChild<QComboBox*>(QStringLiteral("Kofi"));
    ASSERT_NE(kofi, nullptr);
    kofi->showPopup();
    ASSERT_TRUE(test::waitUntil([kofi] { return kofi->view()->isVisible(); }));
    kofi->hidePopup();
    ASSERT_TRUE(test::waitUntil([kofi] { return !kofi->view()->isVisible(); }));
    scene.window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&scene] { return scene.window.isActiveWindow(); }));

    // Ama's row filtered away, Yaw's come in.
    fill({QStringLiteral("Kofi"), QStringLiteral("Yaw")});
    kofi->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), kofi);
    QTest::keyClick(kofi, Qt::Key_Tab);
    ASSERT_TRUE(layoutSettles(&scene.window));
    EXPECT_EQ(QApplication::focusWidget(), scene.list->findChild<QComboBox*>(QStringLiteral("Yaw")))
        << "the focus went on to " << focusedText().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), scene.below);
}
