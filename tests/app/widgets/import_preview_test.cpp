/*
 * Opens the import preview over a shown window and checks what it displays and which answer it
 * gives back. Each call of preview() queues the user's part on a timer and then runs the
 * confirmation task, whose event loop lets that part find the open dialog and press, click or type
 * in it. The task's result tells confirming (true) from cancelling or dismissing (false), so
 * checks on the look sit inside the callbacks and checks on the answer outside them.
 */
#include "app/widgets/import_preview.h"
#include "app/widgets/import_preview_dialog.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using velmora::app::ImportPreviewDialog;
using velmora::app::TabularRecord;
using namespace velmora::test;

namespace {

// Matched against the text on screen, so a new wording in the dialog has to be repeated here.
const QString note =
    QStringLiteral("The first 20 rows are shown. All validated rows will be imported.");
// Handed to confirmImport() by preview() and looked for again in the dialog, which shows that the
// caller's own text reaches the user.
const QString message = QStringLiteral("Marks will be placed in the grid as unsaved edits.");

// Counts from 1 while the table counts from 0: record i stands in row i - 1 and holds "S" + i, i
// and 50 + i. A count of 0 gives an empty list.
QList<TabularRecord> records(int count) {
    QList<TabularRecord> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(TabularRecord({{"student_code", QStringLiteral("S%1").arg(i)},
                                   {"sba", QString::number(i)},
                                   {"exams", QString::number(50 + i)}}));
    return rows;
}

// Returns null when no preview is showing. The visibility test matters because a dialog that has
// been closed may still exist among the application's widgets until it is deleted.
ImportPreviewDialog* openPreview() {
    // The preview is drawn inside the window it covers.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<ImportPreviewDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs the preview and lets act() play the user once the dialog shows.
bool preview(QWidget* context, const QList<TabularRecord>& rows,
             const std::function<void(ImportPreviewDialog*)>& act) {
    // Queued before the task starts, because runTask() returns only once the task is over; the
    // timer fires from the event loop that runs meanwhile.
    QTimer::singleShot(0, [act] {
        ImportPreviewDialog* dialog = openPreview();
        // ASSERT_NE leaves this lambda alone: act() is skipped, but preview() and the test that
        // called it are not ended by it.
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
    return runTask(velmora::app::confirmImport(context, rows, message), std::chrono::seconds(10));
}

class ImportPreviewTest : public ::testing::Test {
protected:
    // Shown before any preview opens: a widget inside a hidden window does not count as visible,
    // and openPreview() would pass it over.
    void SetUp() override {
        m_window.resize(1000, 800);
        m_window.show();
    }
    QWidget m_window;
};

} // namespace

// 21 is the smallest count that goes past the twenty lines shown: the heading counts all 21 rows,
// while the table stops at 20 and the note appears.
TEST_F(ImportPreviewTest, ShowsTwentyLinesAndTheNoteForMoreRows) {
    const bool confirmed = preview(&m_window, records(21), [](ImportPreviewDialog* dialog) {
        EXPECT_TRUE(showsText(dialog, "Review 21 rows"));
        EXPECT_TRUE(showsText(dialog, message));
        EXPECT_TRUE(showsText(dialog, note));
        auto* table = dialog->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), 20);
        ASSERT_EQ(table->columnCount(), 3);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "student_code");
        EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "exams");
        // Row 19 is the twentieth record, so i = 20 gives "S20" and 50 + 20 gives "70".
        EXPECT_EQ(table->item(19, 0)->text(), "S20");
        EXPECT_EQ(table->item(19, 2)->text(), "70");
        EXPECT_TRUE(clickText(dialog, "Confirm import"));
    });
    EXPECT_TRUE(confirmed);
}

// Twenty rows fill the table exactly and nothing is held back, so the note must be absent; with 21
// it is there.
TEST_F(ImportPreviewTest, TwentyRowsShowNoNoteAndOneRowKeepsThePlural) {
    EXPECT_FALSE(preview(&m_window, records(20), [](ImportPreviewDialog* dialog) {
        EXPECT_TRUE(showsText(dialog, "Review 20 rows"));
        EXPECT_FALSE(showsText(dialog, note));
        EXPECT_TRUE(clickText(dialog, "Cancel"));
    }));
    EXPECT_TRUE(preview(&m_window, records(1), [](ImportPreviewDialog* dialog) {
        EXPECT_TRUE(showsText(dialog, "Review 1 rows"));
        EXPECT_EQ(dialog->findChild<QTableWidget*>()->rowCount(), 1);
        EXPECT_TRUE(clickText(dialog, "Confirm import"));
    }));
}

TEST_F(ImportPreviewTest, EscapeOrAClickOutsideDismissesIt) {
    EXPECT_FALSE(preview(&m_window, records(3), [](ImportPreviewDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    EXPECT_FALSE(preview(&m_window, records(3), [](ImportPreviewDialog* dialog) {
        // A point three pixels from the dialog's own top left corner, where the panel does not
        // reach.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    }));
    // Both ways out must also have taken the dialog off the screen, not merely answered false.
    EXPECT_EQ(openPreview(), nullptr);
}

// Return confirms the import, as "Confirm import" does: importing is what the user came to do,
// and the preview never closes on Return having imported nothing. It opens on "Confirm import", and
// a click into the table to read it takes nothing from Return.
TEST_F(ImportPreviewTest, ReturnConfirmsTheImport) {
    EXPECT_TRUE(preview(&m_window, records(30), [](ImportPreviewDialog* dialog) {
        EXPECT_TRUE(showsText(dialog, "Review 30 rows"));
        // The focus is read only after the dialog has opened, since before that it need not have
        // reached its button.
        ASSERT_TRUE(waitUntilOpened(dialog));
        EXPECT_EQ(visibleText(dialog->focusWidget()), "Confirm import");
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    }));
    EXPECT_TRUE(preview(&m_window, records(30), [](ImportPreviewDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>();
        ASSERT_TRUE(waitUntilOpened(dialog));
        // The click goes to the viewport because an item view takes its mouse events there and
        // visualItemRect() measures in the viewport's coordinates.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(2, 1)).center());
        ASSERT_EQ(dialog->focusWidget(), table);
        QTest::keyClick(table, Qt::Key_Return);
    }));
}

// The first record has b before a, and the columns keep that order instead of sorting it. The
// second record's extra c gets no column, and its missing b leaves an empty cell.
TEST_F(ImportPreviewTest, ColumnsFollowTheFirstRowsKeys) {
    QList<TabularRecord> rows{TabularRecord({{"b", "1"}, {"a", "2"}}),
                              TabularRecord({{"a", "3"}, {"c", "4"}})};
    preview(&m_window, rows, [](ImportPreviewDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>();
        ASSERT_EQ(table->columnCount(), 2);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "b");
        EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "a");
        // The cell must hold an item with empty text; a cell without any item would give a null
        // pointer here.
        EXPECT_EQ(table->item(1, 0)->text(), "");
        EXPECT_EQ(table->item(1, 1)->text(), "3");
        clickText(dialog, "Cancel");
    });
}

// A preview of more lines than a window shows, whose columns reach past a phone's width: at every
// width each word is drawn whole, and the table scrolls down and sideways itself with both its
// scroll bars in view, so that its last column and last line are within reach.
TEST_F(ImportPreviewTest, EveryLineAndColumnIsWithinReachAtEveryWidth) {
    // One row more than the preview shows, with six columns of long values, so that the table has
    // to scroll sideways even on the wide window.
    QList<TabularRecord> rows;
    for (int i = 1; i <= 21; ++i)
        rows.append(TabularRecord({{"student_code", QStringLiteral("HH-%1").arg(i)},
                                   {"full_name", QStringLiteral("Walk Importee %1").arg(i)},
                                   {"guardian_name", "Abena Serwaa Asante-Boateng"},
                                   {"guardian_email", "guardian@example.com"},
                                   {"address", "House 12 Ring Road East Accra"},
                                   {"gender", "Female"}}));
    for (const int width : {1366, 420}) {
        SCOPED_TRACE(width);
        m_window.resize(width, 900);
        preview(&m_window, rows, [this](ImportPreviewDialog* dialog) {
            // Positions and sizes mean nothing until the layout has come to rest after the resize
            // and the opening of the dialog.
            ASSERT_TRUE(layoutSettles(&m_window));
            QWidget* panel = dialog->panel();
            EXPECT_EQ(textsDrawnShort(panel), QStringList());
            EXPECT_EQ(cutAtRightEdge(panel), QStringList());
            EXPECT_EQ(rowsOutOfReach(panel), QStringList());
            EXPECT_EQ(viewsCutShort(panel), QStringList());
            auto* table = dialog->findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            // The columns reach past the dialog; whatever scrolls shows its bar in view.
            EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
            // A maximum of 0 means there is nothing to scroll, so that bar may be hidden. The
            // check above has already ruled this out for the horizontal one.
            for (QScrollBar* bar : {table->horizontalScrollBar(), table->verticalScrollBar()})
                EXPECT_TRUE(bar->maximum() == 0 || (bar->isVisible() && drawnInView(bar)))
                    << bar->orientation();
            EXPECT_TRUE(drawnInView(buttonShowing(dialog, "Confirm import")));
            // Ends this preview's task, so that the next width starts with a dialog of its own.
            EXPECT_TRUE(clickText(dialog, "Cancel"));
        });
    }
}
