// The school houses page offscreen against the local backend: one learner's house, a selection
// moved at once, filters, and the CSV export read back; a list the caller may not change, a
// selection that stops at 500, and an assignment far down the list that keeps the learner in view.
#include "app/routes.h"
#include "tests/app/core/elections/csv_reader.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/saved_files.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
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

TEST(SchoolHousesPageTest, WithoutWritePermissionTheListOnlyFiltersAndExports) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addStudent(QStringLiteral("Ɔsei Kwame"));
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    // A suspended school's administrator reads the houses but may change nothing.
    TestBackend::get().sql(
        "UPDATE public.schools SET platform_status = 'suspended' WHERE id = $1::uuid RETURNING id",
        {hill.school.id});
    std::unique_ptr<QWidget> page(
        app::buildPage(router::Location(QStringLiteral("/school-houses"))));
    page->resize(1280, 900);
    page->show();
    ASSERT_TRUE(drawsSoon(page.get(), QStringLiteral("Ɔsei Kwame")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Only a school administrator can change "
                                                     "house assignments. You can still filter "
                                                     "and export the list.")));
    QWidget* card = findWidgetByText(page.get(), QStringLiteral("Ɔsei Kwame"))->parentWidget();
    ASSERT_NE(card->findChild<QCheckBox*>(), nullptr);
    EXPECT_FALSE(card->findChild<QCheckBox*>()->isEnabled());
    ASSERT_NE(dropDownLabelled(card, QStringLiteral("House")), nullptr);
    EXPECT_FALSE(dropDownLabelled(card, QStringLiteral("House"))->isEnabled());
    EXPECT_EQ(buttonShowing(page.get(), QStringLiteral("Select shown (max 500)")), nullptr);
    EXPECT_TRUE(buttonShowing(page.get(), QStringLiteral("Export CSV"))->isEnabled());
    EXPECT_TRUE(choose(page.get(), QStringLiteral("View house"), QStringLiteral("Unassigned")));
}

TEST(SchoolHousesPageTest, AtMost500LearnersAreSelected) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    TestBackend::get().sql("INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
                           "'Learner ' || lpad(n::text, 3, '0') FROM generate_series(1, 501) n "
                           "RETURNING id",
                           {hill.school.id});
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("501 learner(s) shown")));
    ASSERT_TRUE(press(root, QStringLiteral("Select shown (max 500)")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Assign selected (500)")));

    // The one left out is on the last page; its tick does not take. (The rows a new page replaces
    // go as the application's event loop deletes them, before the next click.)
    const auto laidOut = [root](const QString& text) -> QWidget* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* shown = findWidgetByText(root, text);
        return shown && !shown->rect().isEmpty() ? shown : nullptr;
    };
    for (int page = 2; page <= 11; ++page) {
        ASSERT_TRUE(waitUntil([&] { return laidOut(QStringLiteral("Next")); }));
        clickWidget(laidOut(QStringLiteral("Next")));
        ASSERT_TRUE(showsSoon(root, QStringLiteral("Page %1 of 11").arg(page)));
    }
    ASSERT_TRUE(waitUntil([&] { return laidOut(QStringLiteral("Learner 501")); }));
    QCheckBox* tick = findWidgetByText(root, QStringLiteral("Learner 501"))
                          ->parentWidget()
                          ->findChild<QCheckBox*>();
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->isChecked());
    clickWidget(tick);
    EXPECT_FALSE(tick->isChecked());
    EXPECT_TRUE(showsText(root, QStringLiteral("Assign selected (500)")));
    EXPECT_FALSE(showsText(root, QStringLiteral("Assign selected (501)")));
}

// Scrolled to the bottom of the list, the administrator picks a learner's house as a user does, the
// drop-down clicked open taking the focus: the page reloads and stays where it was, the learner's
// card in view, so the next learner is placed without scrolling back down; on a desk's width and a
// phone's.
// A search redraws only the cards it changes: a learner it keeps keeps the card as it stands, and
// the house chips go on counting the whole school.
TEST(SchoolHousesPageTest, ASearchKeepsTheCardsOfTheLearnersItKeeps) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    for (const QString& name : {QStringLiteral("Ama Boateng"), QStringLiteral("Kofi Asare"),
                                QStringLiteral("Kwame Mensah")})
        hill.school.addStudent(name);
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("3 learner(s) shown")));
    const QPointer<QWidget> kofi =
        findWidgetByText(root, QStringLiteral("Kofi Asare"))->parentWidget();

    typeInto(root, QStringLiteral("Search learner name or code"), QStringLiteral("k"));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("2 learner(s) shown")));
    ASSERT_TRUE(layoutSettles(root));
    EXPECT_FALSE(showsText(root, QStringLiteral("Ama Boateng")));
    ASSERT_FALSE(kofi.isNull()) << "the card was built again";
    EXPECT_TRUE(kofi->isVisible());
    EXPECT_EQ(findWidgetByText(root, QStringLiteral("Kofi Asare"))->parentWidget(), kofi.data());
    EXPECT_TRUE(showsText(root, QStringLiteral("Unassigned: 3")));
}

TEST(SchoolHousesPageTest, AnAssignmentKeepsTheLearnersCardInView) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    TestBackend::get().sql("INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
                           "'Learner ' || lpad(n::text, 2, '0') FROM generate_series(1, 30) n "
                           "RETURNING id",
                           {hill.school.id});
    AppWindow window(1280, 760);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    QWidget* root = &window.window;
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Unassigned: 30")));

    const struct {
        int width;
        QString learner;
        QString house;
        QString shows; // once the reload has drawn the page again
    } moves[] = {
        {1280, QStringLiteral("Learner 30"), QStringLiteral("Blue House"),
         QStringLiteral("Blue House: 1")},
        {420, QStringLiteral("Learner 29"), QStringLiteral("Red House"),
         QStringLiteral("Red House: 1")},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.width);
        window.resize(move.width, 760);
        ASSERT_TRUE(layoutSettles(root));
        // The list the first card stands in; the learner's, further down, comes into sight as
        // it is scrolled.
        QScrollArea* scroll = nullptr;
        for (QWidget* up = findWidgetByText(root, QStringLiteral("Learner 01")); up && !scroll;
             up = up->parentWidget())
            scroll = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(layoutSettles(root));
        const int scrolled = bar->value();
        ASSERT_GT(scrolled, 300);
        ASSERT_TRUE(lineInView(scroll, root, move.learner));

        QComboBox* house =
            dropDownLabelled(findWidgetByText(root, move.learner)->parentWidget(), "House");
        ASSERT_NE(house, nullptr);
        clickWidget(house);
        ASSERT_TRUE(waitUntil([house] { return house->view()->isVisible(); }));
        QAbstractItemView* list = house->view();
        const int index = house->findText(move.house);
        ASSERT_GE(index, 0);
        // Picked from the open list with the keys: a click that soon after the one that opened it
        // would be taken as part of it.
        list->setCurrentIndex(list->model()->index(index, house->modelColumn()));
        QTest::keyClick(list, Qt::Key_Return);

        const auto kept = [&] {
            return bar->value() == scrolled && lineInView(scroll, root, move.learner);
        };
        // The reload and its layout run in the application's own event loop, as for a user.
        EXPECT_TRUE(waitInEventLoop([&] { return showsText(root, move.shows) && kept(); }))
            << "the page stands at " << bar->value() << " instead of " << scrolled;
        ASSERT_TRUE(layoutSettles(root));
        EXPECT_TRUE(kept()) << "the page stands at " << bar->value() << " instead of " << scrolled;
    }
}

} // namespace
} // namespace velmora::test
