// The library page offscreen against the local backend, clicked as a user clicks it: the
// catalogue with its search and archive, issuing a copy, returning it, and the overdue loans.
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonObject>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Clicks the tab showing name, as a user would.
bool clickTab(QWidget* root, const QString& name) {
    // The condition is never true, so this spends the full 60 milliseconds. It gives pending
    // layout work time to finish, since the click below aims at a tab's rectangle.
    waitUntil([] { return false; }, std::chrono::milliseconds(60));
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        // Visibility is part of the loop's condition, so a hidden bar is passed over even when one
        // of its tabs has the right name.
        for (int index = 0; bar->isVisible() && index < bar->count(); ++index) {
            if (bar->tabText(index) == name) {
                // The rectangle and the click both use the bar's own coordinates. A click that
                // does not make the tab current within the wait gives false.
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return waitUntil([&] { return bar->currentIndex() == index; });
            }
        }
    }
    return false;
}

// Gives each test its own school, because a new fixture object is built for every test. Titles and
// loans are written straight into the database, before the page opens or behind its back, and the
// tests then compare what the page shows with those rows.
class LibraryPageTest : public ::testing::Test {
protected:
    // Returns the new title's id. The copy count fills both the total and the available column, so
    // 3 copies start as 3/3, and an empty author is stored as NULL.
    QString addTitle(const QString& title, int copies, const QString& author = {}) const {
        return TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.library_books (school_id, title, author, "
                                "total_copies, available_copies) VALUES ($1::uuid, $2, "
                                "nullif($3, ''), $4::int, $4::int) RETURNING id"),
                 {hill.school.id, title, author, QString::number(copies)})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }
    // Writes just the loan row. The tests still find fewer copies available afterwards (2 copies
    // with one loan read 1/2), so the count follows from the insert and must not be lowered here
    // as well.
    void addLoan(const QString& bookId, const QString& studentId, const QString& due,
                 const QString& status = QStringLiteral("issued")) const {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.library_loans (school_id, book_id, student_id, "
                           "issue_date, due_date, status) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "'2026-11-01', $4::date, $5) RETURNING id"),
            {hill.school.id, bookId, studentId, due, status});
    }
    // Reads available and total copies as text such as "1/2" from the database, past anything the
    // page may still be showing.
    static QString counts(const QString& bookId) {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT available_copies || '/' || total_copies AS counts FROM "
                                "public.library_books WHERE id = $1::uuid"),
                 {bookId})
            .first()
            .toObject()
            .value(QStringLiteral("counts"))
            .toString();
    }

    // Every date in these tests is relative to this day: a loan due on 9 December is overdue, one
    // due on the 20th is not, and a new loan falls due 14 days later, on the 24th.
    FixedClock clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Library Hill School"));
    // Built from hill, so it has to stay declared after it.
    QString ama = hill.school.addStudent(QStringLiteral("Ama Mensah"));
};

TEST_F(LibraryPageTest, TheCatalogueSearchesEditsAndArchives) {
    const QString atlas = addTitle(QStringLiteral("World Atlas"), 3, QStringLiteral("Smith"));
    addTitle(QStringLiteral("Primer"), 1);
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/library")), QStringLiteral("/library"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("3/3 available")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Manage the catalogue, circulation and "
                                               "outstanding loans from one place.")));

    // Matches the author, in another case, and not the title. Primer has no author and drops out.
    typeInto(page, QStringLiteral("Search the catalogue"), QStringLiteral("smith"));
    // World Atlas was visible before the search too, so the check after this means something only
    // once Primer has gone.
    ASSERT_TRUE(waitUntil([&] { return !findWidgetByText(page, QStringLiteral("Primer")); }));
    EXPECT_TRUE(showsText(page, QStringLiteral("World Atlas")));
    typeInto(page, QStringLiteral("Search the catalogue"), QStringLiteral("nothing"));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("No library titles yet. Add your first book to "
                                               "begin the catalogue.")));
    // Brings both rows back, which the clicks on Edit and Archive below need.
    typeInto(page, QStringLiteral("Search the catalogue"), QString());

    // Editing below the copies on loan is refused with the database's sentence.
    addLoan(atlas, ama, QStringLiteral("2026-12-20"));
    // Two loans to the same student count as two copies, which makes 2 the lowest total the
    // database accepts.
    addLoan(atlas, ama, QStringLiteral("2026-12-20"));
    ASSERT_TRUE(clickNear(page, QStringLiteral("World Atlas"), QStringLiteral("Edit")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_TRUE(dialog);
    // Half a copy is refused with the form's own sentence, and the dialog stays open for the next
    // tries.
    typeInto(dialog, QStringLiteral("Total copies"), QStringLiteral("2.5"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    EXPECT_EQ(snackBarSaying(dialog, QStringLiteral("Enter a valid copy count.")),
              QStringLiteral("Enter a valid copy count."));
    // The spaces do not matter: this is read as 1 and gets as far as the rule about copies on
    // loan.
    typeInto(dialog, QStringLiteral("Total copies"), QStringLiteral(" 1 "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    EXPECT_EQ(snackBarSaying(dialog, QStringLiteral("Total copies cannot be less than copies "
                                                    "currently on loan (2).")),
              QStringLiteral("Total copies cannot be less than copies currently on loan (2)."));
    // 4 copies less the 2 on loan leave 2/4.
    typeInto(dialog, QStringLiteral("Total copies"), QStringLiteral("4"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("2/4 available")));

    ASSERT_TRUE(clickNear(page, QStringLiteral("World Atlas"), QStringLiteral("Archive")));
    EXPECT_EQ(
        snackBarSaying(
            page, QStringLiteral("Return all outstanding copies before archiving this title.")),
        QStringLiteral("Return all outstanding copies before archiving this title."));
    // Primer has no loans, so the rule that just held World Atlas back does not apply.
    ASSERT_TRUE(clickNear(page, QStringLiteral("Primer"), QStringLiteral("Archive")));
    ASSERT_TRUE(waitUntil([&] { return !findWidgetByText(page, QStringLiteral("Primer")); }));
    // The press is repeated until it succeeds and stops there, so the button is pressed once, as
    // soon as it can be.
    ASSERT_TRUE(waitUntil([&] { return press(page, QStringLiteral("Archived")); }));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Primer")));
    EXPECT_TRUE(buttonNear(page, QStringLiteral("Primer"), QStringLiteral("Restore")));
}

TEST_F(LibraryPageTest, IssuingAndReturningACopy) {
    const QString atlas = addTitle(QStringLiteral("Atlas"), 2);
    const QString gone = addTitle(QStringLiteral("Old Reader"), 1);
    // addTitle makes active titles, so this one is archived by hand before the page reads the
    // catalogue.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.library_books SET active = false WHERE id = $1::uuid "
                       "RETURNING id"),
        {gone});
    // One day past due on the fixed clock, and one of the two copies gone.
    addLoan(atlas, ama, QStringLiteral("2026-12-09"));
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/library")), QStringLiteral("/library"));
    QWidget* page = window.page();
    ASSERT_TRUE(showsSoon(page, QStringLiteral("1/2 available")));

    ASSERT_TRUE(press(page, QStringLiteral("Issue book")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(optionsOf(dialog, QStringLiteral("Book *")),
              QStringList{QStringLiteral("Atlas (1 available)")})
        << "an archived title is not offered";
    // The due date as every page writes a day.
    EXPECT_TRUE(showsText(dialog, QStringLiteral("24 Dec 2026")));
    // The page has a button with the same text, so this looks inside the dialog. It stays disabled
    // until both a book and a borrower are chosen.
    EXPECT_FALSE(buttonShowing(dialog, QStringLiteral("Issue book"))->isEnabled());
    ASSERT_TRUE(
        chooseOption(dialog, QStringLiteral("Book *"), QStringLiteral("Atlas (1 available)")));
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Student *"), QStringLiteral("Ama Mensah")));
    EXPECT_TRUE(buttonShowing(dialog, QStringLiteral("Issue book"))->isEnabled());
    ASSERT_TRUE(press(dialog, QStringLiteral("Teacher")));
    EXPECT_FALSE(buttonShowing(dialog, QStringLiteral("Issue book"))->isEnabled())
        << "changing the kind of borrower clears the choice";
    // The book is not chosen again, yet the loan can be issued: changing the kind of borrower
    // clears the borrower and keeps the book.
    ASSERT_TRUE(chooseOption(dialog, QStringLiteral("Teacher *"), QStringLiteral("Kofi Boateng")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Issue book")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("0/2 available")));
    // Ama and Kofi hold one copy each, and the database agrees with the page.
    EXPECT_EQ(counts(atlas), QStringLiteral("0/2"));

    ASSERT_TRUE(clickTab(page, QStringLiteral("Circulation")));
    ASSERT_TRUE(showsSoon(page, QStringLiteral("Ama Mensah • Due Dec 9, 2026")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Overdue")));
    ASSERT_TRUE(
        clickNear(page, QStringLiteral("Ama Mensah • Due Dec 9, 2026"), QStringLiteral("Return")));
    QWidget* question = shownDialog(&window.window);
    ASSERT_TRUE(question);
    EXPECT_TRUE(showsText(question, QStringLiteral("Mark “Atlas” as returned?")));
    // The librarian's own press on the row, which issuing again undoes: Return confirms it.
    EXPECT_EQ(returnOn(question), QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return counts(atlas) == QStringLiteral("1/2"); }));
    // Both conditions belong in one wait, because Ama's row would also be absent from a list that
    // is momentarily empty.
    ASSERT_TRUE(waitUntil([&] {
        return showsText(page, QStringLiteral("Kofi Boateng • Due Dec 24, 2026")) &&
               !showsText(page, QStringLiteral("Ama Mensah • Due Dec 9, 2026"));
    })) << "a returned loan leaves the active loans";
    ASSERT_TRUE(clickTab(page, QStringLiteral("Catalogue")));
    EXPECT_TRUE(showsSoon(page, QStringLiteral("1/2 available")));
}

// A load that fails says why above the lists it had, and "Retry" reads them again.
TEST_F(LibraryPageTest, AFailedLoadSaysWhyAndRetryReadsAgain) {
    addTitle(QStringLiteral("Atlas"), 2);
    // Declared before the window, so it is destroyed after it and the application has its network
    // to the end.
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/library")), QStringLiteral("/library"));
    auto* page = qobject_cast<app::WorkspacePage*>(window.page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(showsSoon(page, QStringLiteral("2/2 available")));

    // Just the loans lose their answers. One failed part is enough for the page to report an
    // error, and it must not take the catalogue with it.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.target.startsWith("/rest/v1/library_loans");
    });
    ASSERT_TRUE(press(page, QStringLiteral("Archived")));
    // Waiting for the end of loading as well makes the next check read a finished state.
    ASSERT_TRUE(waitUntil([&] { return !page->errorShown().isEmpty() && !page->isLoading(); }));
    EXPECT_TRUE(showsText(page, QStringLiteral("2/2 available"))) << "the catalogue stays";

    // No request matches any more, so answers pass again before Retry asks for them.
    network.loseAnswers([](const RecordedRequest&) { return false; });
    ASSERT_TRUE(press(page, QStringLiteral("Retry")));
    EXPECT_TRUE(waitUntil([&] { return page->errorShown().isEmpty() && !page->isLoading(); }));
    EXPECT_TRUE(showsText(page, QStringLiteral("2/2 available")));
}

TEST_F(LibraryPageTest, ATeacherIsSentHome) {
    AppWindow window;
    window.signInAs(hill.teacher);
    // open gives the path the window ended on. Any path but the library passes, so the test does
    // not fix where a teacher lands.
    EXPECT_NE(window.open(QStringLiteral("/library")), QStringLiteral("/library"));
}

} // namespace
} // namespace velmora::test
