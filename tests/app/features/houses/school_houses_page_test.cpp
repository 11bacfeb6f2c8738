// The school houses page offscreen against the local backend: one learner's house, a selection
// moved at once, filters, and the CSV export read back.
#include "tests/app/core/elections/csv_reader.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/saved_files.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(SchoolHousesPageTest, AssignOneLearnerASelectionAndExportTheList) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    for (const QString& name : {QStringLiteral("Ɔsei Kwame"), QStringLiteral("Ŋkansa Ɛfua"),
                                QStringLiteral("=Ama Mɛnsah")})
        hill.school.addStudent(name);
    SavedFiles files;
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Unassigned: 3")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Red House: 0")));
    EXPECT_TRUE(showsText(root, QStringLiteral("3 learner(s) shown")));

    // Scrolling the page over a card's drop-down leaves the learner's house as it is.
    QComboBox* house =
        dropDownLabelled(findWidgetByText(root, QStringLiteral("Ɔsei Kwame"))->parentWidget(),
                         QStringLiteral("House"));
    ASSERT_NE(house, nullptr);
    QWheelEvent wheel(QPointF(5, 5), house->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(house, &wheel);
    EXPECT_EQ(house->currentText(), QStringLiteral("Unassigned"));

    // One learner's house, from the card's own drop-down.
    ASSERT_TRUE(waitUntil([&] {
        return choose(findWidgetByText(root, QStringLiteral("Ɔsei Kwame"))->parentWidget(),
                      QStringLiteral("House"), QStringLiteral("Blue House"));
    }));
    EXPECT_EQ(snackBarSaying(window.page(), QStringLiteral("House updated for 1 learner(s).")),
              QStringLiteral("House updated for 1 learner(s)."));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Blue House: 1")));
    EXPECT_TRUE(showsText(root, QStringLiteral("Unassigned: 2")));

    // The unassigned learners, all selected and moved at once.
    ASSERT_TRUE(choose(root, QStringLiteral("View house"), QStringLiteral("Unassigned")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("2 learner(s) shown")));
    ASSERT_TRUE(press(root, QStringLiteral("Select shown (max 500)")));
    ASSERT_TRUE(press(root, QStringLiteral("Assign selected (2)")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("House for 2 learner(s)")));
    QWidget* dialog = shownDialog(root);
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("House"), QStringLiteral("Red House")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Apply")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Red House: 2")));
    EXPECT_TRUE(showsText(root, QStringLiteral("No learners match these filters.")));

    // A search empties the selection; the export takes the filters of the page.
    ASSERT_TRUE(choose(root, QStringLiteral("View house"), QStringLiteral("All houses")));
    ASSERT_TRUE(press(root, QStringLiteral("Select shown (max 500)")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Assign selected (3)")));
    typeInto(root, QStringLiteral("Search learner name or code"), QStringLiteral(" KWAME "));
    EXPECT_FALSE(showsText(root, QStringLiteral("Assign selected")))
        << "a search empties the selection";
    ASSERT_TRUE(showsSoon(root, QStringLiteral("1 learner(s) shown")));
    typeInto(root, QStringLiteral("Search learner name or code"), QString());
    ASSERT_TRUE(press(root, QStringLiteral("Export CSV")));
    ASSERT_TRUE(waitUntil([&] { return !files.saved.isEmpty(); }));
    EXPECT_EQ(files.name, QStringLiteral("Hill_View_Basic_School_School_Houses.csv"));
    EXPECT_EQ(files.title, QStringLiteral("Save school house list"));
    const QJsonArray rows = readCsvIndependently(files.saved);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("'=Ama Mɛnsah"))
        << "a formula start is kept as text";
    EXPECT_EQ(rows[1][5].toString(), QStringLiteral("Red House"));
    EXPECT_EQ(rows[1][4].toString(), QStringLiteral("Not enrolled"));
}

} // namespace
} // namespace velmora::test
