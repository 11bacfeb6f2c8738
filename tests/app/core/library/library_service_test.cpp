// LibraryService against the local backend: titles and their copy counts, lending and returning,
// and the refusals of the database that keep the counts right.
#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/library/library_rules.h"
#include "app/core/library/library_service.h"
#include "tests/support/qt_printers.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::library::LibraryService;
using app::library::LoanForm;
using app::library::TitleForm;

// The sentence the user reads of the call's failure, empty when it succeeds.
template <typename T> QString shownFailureOf(QCoro::Task<T> task) {
    // The task is run to its end inside the try, so a refusal thrown in the coroutine arrives here
    // as an ordinary exception and is turned into its sentence.
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return app::FriendlyError::message(error);
    }
    return {};
}

// Both tasks started before either is awaited, so their requests are in flight together.
QCoro::Task<QStringList> both(QCoro::Task<void> first, QCoro::Task<void> second) {
    QStringList outcomes;
    // Pointers, because a QCoro task can be moved but not copied into a braced list. The
    // parameters live in the coroutine's frame, so the pointers stay valid while it is suspended.
    for (QCoro::Task<void>* task : {&first, &second}) {
        try {
            // The try stands inside the loop, so a refusal of the first loan does not keep the
            // second from being awaited. Outcomes follow the order of the arguments, not the order
            // in which the requests finish.
            co_await std::move(*task);
            outcomes.append(QStringLiteral("lent"));
        } catch (const std::exception& error) {
            outcomes.append(app::FriendlyError::message(error));
        }
    }
    co_return outcomes;
}

// GoogleTest builds a new fixture for each test, so each starts with a school of its own whose
// library is empty. Changes go through LibraryService, while counts() and openLoan() read the
// tables directly, so the service's own answers are not the only evidence.
class LibraryServiceTest : public ::testing::Test {
protected:
    // "available/total" of the title as stored, with " archived" when it is.
    static QString counts(const QString& bookId) {
        // Joined into one string so that one comparison covers both numbers and the state: two
        // copies with one lent read "1/2", an archived title with its single copy in reads "1/1
        // archived".
        const QJsonObject row =
            TestBackend::get()
                .sql(QStringLiteral("SELECT available_copies || '/' || total_copies || CASE WHEN "
                                    "active THEN '' ELSE ' archived' END AS counts FROM "
                                    "public.library_books WHERE id = $1::uuid"),
                     {bookId})
                .first()
                .toObject();
        return row.value(QStringLiteral("counts")).toString();
    }
    // Pads the title and sends a blank author on purpose. The id is found by comparing with the
    // unpadded title, so it comes back empty unless the title was stored trimmed. The first match
    // wins, so titles within one school should differ.
    QString addTitle(const QString& title, int copies) {
        TitleForm form;
        form.title = QStringLiteral("  ") + title;
        form.author = QStringLiteral("   ");
        form.totalCopies = copies;
        runTask(library.createBook(form));
        for (const QJsonValue& row : runTask(library.books(true))) {
            if (row.toObject().value(QStringLiteral("title")).toString() == title)
                return row.toObject().value(QStringLiteral("id")).toString();
        }
        return {};
    }
    // An empty studentId gives a form without a borrower; the caller then sets teacherUserId, or
    // sends it as it is to see it refused.
    LoanForm loanTo(const QString& bookId, const QString& studentId) const {
        return {bookId, QDate::currentDate().addDays(14), QStringLiteral(" "), studentId, {}};
    }
    // Without an ORDER BY, which loan comes back is open when several are issued, so this suits
    // callers for whom one loan is as good as another.
    QString openLoan(const QString& bookId) const {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.library_loans WHERE book_id = $1::uuid AND "
                                "status = 'issued' LIMIT 1"),
                 {bookId})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    // Members are initialised in this order: the teacher and the students are added through
    // school, and library is built on its administrator's client, so school has to stay first.
    TestSchool school = TestSchool::create(QStringLiteral("Library School"));
    StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kwame"));
    QString ama = school.addStudent(QStringLiteral("Ama Mensah"));
    QString kofi = school.addStudent(QStringLiteral("Kofi Boateng"));
    LibraryService library{*school.admin.client};
};

// Follows two copies through the counts: 2/2 at first, 0/2 after loans to a student and a teacher,
// 1/2 after one return. Returning the same loan again is refused and leaves 1/2, so a copy is not
// counted back twice.
TEST_F(LibraryServiceTest, CopiesFollowLoansAndReturns) {
    const QString atlas = addTitle(QStringLiteral("Atlas"), 2);
    const QJsonObject stored = runTask(library.books(true)).first().toObject();
    EXPECT_TRUE(stored.value(QStringLiteral("author")).isNull()) << "a blank author is null";
    EXPECT_EQ(counts(atlas), QStringLiteral("2/2"));

    runTask(library.issueBook(loanTo(atlas, ama)));
    // The student stays empty because a loan takes exactly one borrower, here the teacher.
    LoanForm toTeacher = loanTo(atlas, {});
    toTeacher.teacherUserId = teacher.userId;
    runTask(library.issueBook(toTeacher));
    EXPECT_EQ(counts(atlas), QStringLiteral("0/2"));

    const QJsonArray loans = runTask(library.loans());
    ASSERT_EQ(loans.size(), 2);
    QStringList borrowers;
    for (const QJsonValue& loan : loans) {
        const QJsonObject row = loan.toObject();
        EXPECT_EQ(row.value(QStringLiteral("library_books"))
                      .toObject()
                      .value(QStringLiteral("title"))
                      .toString(),
                  QStringLiteral("Atlas"));
        borrowers.append(app::library::borrowerName(row));
    }
    // Sorted so that the check does not depend on the order in which the loans are listed.
    borrowers.sort();
    EXPECT_EQ(borrowers, (QStringList{QStringLiteral("Ama Mensah"), QStringLiteral("Kwame")}));

    runTask(library.returnBook(openLoan(atlas)));
    EXPECT_EQ(counts(atlas), QStringLiteral("1/2"));
    // One loan of this title has been returned so far, so the first row is the one just closed.
    const QString returned =
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.library_loans WHERE book_id = $1::uuid "
                                "AND status = 'returned'"),
                 {atlas})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    EXPECT_EQ(shownFailureOf(library.returnBook(returned)),
              QStringLiteral("This loan has already been returned."));
    EXPECT_EQ(counts(atlas), QStringLiteral("1/2"));
}

TEST_F(LibraryServiceTest, TwoLoansRacingForTheLastCopyLendItOnce) {
    const QString atlas = addTitle(QStringLiteral("Atlas"), 1);
    // A second session of the same administrator, as if the page were open twice. It is declared
    // before the service that uses it and so outlives it.
    const auto secondWindow = signedInClient(school.admin.email, school.admin.password);
    LibraryService second(*secondWindow);
    const QStringList outcomes =
        runTask(both(library.issueBook(loanTo(atlas, ama)), second.issueBook(loanTo(atlas, kofi))));
    // Either request may win, so the outcomes are counted instead of compared by position. The
    // final 0/1 shows that the copy was taken once.
    EXPECT_EQ(outcomes.count(QStringLiteral("lent")), 1)
        << outcomes.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(outcomes.contains(QStringLiteral("No copies of this title are available.")))
        << outcomes.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(counts(atlas), QStringLiteral("0/1"));
}

TEST_F(LibraryServiceTest, LoansLimitTheTotalAndArchiving) {
    const QString atlas = addTitle(QStringLiteral("Atlas"), 5);
    runTask(library.issueBook(loanTo(atlas, ama)));
    runTask(library.issueBook(loanTo(atlas, kofi)));

    // With 2 of 5 copies out, a total of 1 is below the loans and is refused, leaving 3/5. A total
    // of 2 is accepted and leaves 2 - 2 = 0 available.
    TitleForm edit;
    edit.title = QStringLiteral("Atlas");
    edit.totalCopies = 1;
    EXPECT_EQ(shownFailureOf(library.updateBook(atlas, edit)),
              QStringLiteral("Total copies cannot be less than copies currently on loan (2)."));
    EXPECT_EQ(counts(atlas), QStringLiteral("3/5"));
    edit.totalCopies = 2;
    runTask(library.updateBook(atlas, edit));
    EXPECT_EQ(counts(atlas), QStringLiteral("0/2")) << "a total equal to the loans is taken";
    // Zero is below the two loans as well, but the rule of at least one copy is the one reported.
    edit.totalCopies = 0;
    EXPECT_EQ(shownFailureOf(library.updateBook(atlas, edit)),
              QStringLiteral("Total copies must be at least 1."));

    EXPECT_EQ(shownFailureOf(library.setBookActive(atlas, false)),
              QStringLiteral("Return all outstanding copies before archiving this title."));
    EXPECT_EQ(counts(atlas), QStringLiteral("0/2"));

    // A title without loans can be archived. It keeps its copy count, cannot be lent meanwhile,
    // and comes back unchanged when activated.
    const QString primer = addTitle(QStringLiteral("Primer"), 1);
    runTask(library.setBookActive(primer, false));
    EXPECT_EQ(counts(primer), QStringLiteral("1/1 archived"));
    EXPECT_EQ(shownFailureOf(library.issueBook(loanTo(primer, ama))),
              QStringLiteral("This title is archived and cannot be lent."));
    // The argument true leaves archived titles out, so Atlas alone is listed; false adds Primer.
    EXPECT_EQ(runTask(library.books(true)).size(), 1);
    EXPECT_EQ(runTask(library.books(false)).size(), 2);
    runTask(library.setBookActive(primer, true));
    EXPECT_EQ(counts(primer), QStringLiteral("1/1"));
}

TEST_F(LibraryServiceTest, OnlyTheSchoolsAdministratorChangesItsLibrary) {
    const QString atlas = addTitle(QStringLiteral("Atlas"), 3);
    LibraryService asTeacher(*teacher.client);
    EXPECT_FALSE(runTask(app::callerIsAdmin(*teacher.client)));
    EXPECT_TRUE(runTask(app::callerIsAdmin(*school.admin.client)));
    TitleForm form;
    form.title = QStringLiteral("Teacher's book");
    EXPECT_FALSE(failureOf(asTeacher.createBook(form)).isEmpty());
    // A title the caller may not change is reported as not found, here to a teacher and below to
    // another school's administrator.
    EXPECT_EQ(shownFailureOf(asTeacher.setBookActive(atlas, false)),
              QStringLiteral("This library title could not be found."));
    EXPECT_EQ(shownFailureOf(asTeacher.issueBook(loanTo(atlas, ama))),
              QStringLiteral("Only a school administrator can lend library books."));

    // This caller is an administrator, so the refusals that follow come from the school and not
    // from the role.
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    LibraryService otherAdmin(*other.admin.client);
    form.title = QStringLiteral("Atlas");
    EXPECT_EQ(shownFailureOf(otherAdmin.updateBook(atlas, form)),
              QStringLiteral("This library title could not be found."));
    // Yaw belongs to the caller's own school, which leaves the title as the one foreign part of
    // the loan.
    const QString yaw = other.addStudent(QStringLiteral("Yaw"));
    EXPECT_EQ(failureOf(otherAdmin.issueBook(loanTo(atlas, yaw))),
              QStringLiteral("You do not have permission to use another school's data."));
    EXPECT_EQ(counts(atlas), QStringLiteral("3/3"));
    EXPECT_TRUE(runTask(otherAdmin.books(false)).isEmpty());

    LoanForm nobody = loanTo(atlas, {});
    EXPECT_EQ(shownFailureOf(library.issueBook(nobody)),
              QStringLiteral("Select exactly one borrower."));
    // Without a session the role question is answered with false, whereas reading the titles
    // fails.
    const auto signedOutAccount = signedOutClient();
    LibraryService signedOut(*signedOutAccount);
    EXPECT_FALSE(runTask(app::callerIsAdmin(*signedOutAccount)));
    EXPECT_EQ(shownFailureOf(signedOut.books(true)), QStringLiteral("You must be signed in."));
}

} // namespace
} // namespace velmora::test
