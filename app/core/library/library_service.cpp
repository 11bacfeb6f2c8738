/*
 * Reads and changes a school's library titles and loans through the backend client. Reads and
 * title writes first find the caller's school and build their query from it, so a signed-out
 * caller is refused before the library tables are queried. Creating and updating share one helper
 * that turns the form into columns, and changes to an existing title end in changeTitle. Issuing
 * and returning skip the school lookup and call database procedures, sending no copy counts.
 */
#include "app/core/library/library_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>

namespace velmora::app::library {

namespace {

const QString signInFirst = QStringLiteral("You must be signed in.");

// The caller's school, refusing a signed-out caller with the library's own sentence.
MySchool schoolOf(const Caller& caller) {
    if (!caller.isSignedIn())
        throw FormatError(signInFirst);
    return caller.school();
}

// Reads the caller anew on each call, so the service keeps nothing about the school between calls.
// createBook takes the same two steps itself because it also needs the user id.
QCoro::Task<MySchool> librarySchool(backend::BackendClient& client) {
    const Caller me = co_await Caller::read(client);
    co_return schoolOf(me);
}

// Gives the procedure a real null for the borrower that was not chosen, instead of an empty text
// as an id.
QJsonValue idOrNull(const QString& id) {
    return id.isEmpty() ? QJsonValue(QJsonValue::Null) : cleanText(id);
}

// The title's texts as stored: blanks become null, the title an empty text.
QJsonObject titleColumns(const TitleForm& form) {
    // Both callers build the columns before their first await, so a count of 0 or less fails
    // without a request.
    if (form.totalCopies < 1)
        throw FormatError(QStringLiteral("Total copies must be at least 1."));
    // A form without a level sends a JSON null, which keeps the key in the object, so moving a
    // title to all levels clears the level stored earlier.
    return {{QStringLiteral("title"), form.title.trimmed()},
            {QStringLiteral("author"), cleanText(form.author)},
            {QStringLiteral("isbn"), cleanText(form.isbn)},
            {QStringLiteral("category"), cleanText(form.category)},
            {QStringLiteral("level"), form.level ? QJsonValue(*form.level) : QJsonValue()},
            {QStringLiteral("shelf"), cleanText(form.shelf)},
            {QStringLiteral("total_copies"), form.totalCopies}};
}

} // namespace

// The client is held by reference and the coroutines use this object after they suspend, so the
// client must outlive the service and the service must outlive its running tasks.
LibraryService::LibraryService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> LibraryService::books(bool activeOnly) {
    const MySchool school = co_await librarySchool(m_client);
    // The builder sits in a variable because the active filter is added only on request; without
    // it archived titles are listed too.
    backend::QueryBuilder query = school.select(
        QStringLiteral("library_books"),
        QStringLiteral("id,title,author,isbn,category,level,shelf,total_copies,available_copies,"
                       "active"));
    if (activeOnly)
        query.eq(QStringLiteral("active"), true);
    co_return co_await query.order(QStringLiteral("title"), false).execute();
}

QCoro::Task<QJsonArray> LibraryService::loans() {
    const MySchool school = co_await librarySchool(m_client);
    // The embedded records save a lookup per loan. The prefix "teacher:" renames the joined
    // school_users row, and the named foreign key says which link to that table to follow.
    co_return co_await school
        .select(
            QStringLiteral("library_loans"),
            QStringLiteral("id,book_id,student_id,teacher_user_id,issue_date,due_date,"
                           "returned_at,status,notes,library_books(title,author),"
                           "students(full_name,student_code),"
                           "teacher:school_users!library_loans_teacher_user_id_fkey(full_name)"))
        .order(QStringLiteral("issue_date"), false)
        .execute();
}

QCoro::Task<QJsonArray> LibraryService::students() {
    const MySchool school = co_await librarySchool(m_client);
    co_return co_await school
        .select(QStringLiteral("students"), QStringLiteral("id,full_name,student_code"))
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> LibraryService::teachers() {
    const MySchool school = co_await librarySchool(m_client);
    const QStringList roles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
    co_return co_await school
        .select(QStringLiteral("school_users"), QStringLiteral("id,full_name,role"))
        .in(QStringLiteral("role"), roles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

// The form is taken by value, so it is still valid after the await below, when totalCopies is read
// again.
QCoro::Task<void> LibraryService::createBook(TitleForm form) {
    QJsonObject row = titleColumns(form);
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = schoolOf(me);
    // A new title has no loans yet, so its shelf count starts equal to its total: 5 copies give 5
    // available.
    row.insert(QStringLiteral("available_copies"), form.totalCopies);
    row.insert(QStringLiteral("active"), true);
    row.insert(QStringLiteral("created_by"), me.userId());
    co_await m_client.from(QStringLiteral("library_books")).insert(school.stamped(row)).execute();
}

// The copies on the shelf are the database's to count from the open loans, in the same
// statement: a total below the copies on loan is refused there.
QCoro::Task<void> LibraryService::updateBook(QString bookId, TitleForm form) {
    const QJsonObject changes = titleColumns(form);
    co_await changeTitle(bookId, changes);
}

// Archiving a title with copies on loan is refused by the database.
QCoro::Task<void> LibraryService::setBookActive(QString bookId, bool active) {
    const QJsonObject changes{{QStringLiteral("active"), active}};
    co_await changeTitle(bookId, changes);
}

// A title of another school, or one the caller may not change, is not reported as changed.
QCoro::Task<void> LibraryService::changeTitle(QString bookId, QJsonObject changes) {
    const MySchool school = co_await librarySchool(m_client);
    co_await school.update(QStringLiteral("library_books"), bookId, changes,
                           QStringLiteral("This library title could not be found."));
}

QCoro::Task<void> LibraryService::issueBook(LoanForm loan) {
    // True when both ids are empty or both are filled, so one test refuses neither and both. A
    // learner id without a teacher id compares false with true, which is unequal, and passes.
    if (loan.studentId.isEmpty() == loan.teacherUserId.isEmpty())
        throw FormatError(QStringLiteral("Select exactly one borrower."));
    const QJsonObject args{{QStringLiteral("p_book_id"), loan.bookId},
                           {QStringLiteral("p_student_id"), idOrNull(loan.studentId)},
                           {QStringLiteral("p_teacher_user_id"), idOrNull(loan.teacherUserId)},
                           {QStringLiteral("p_due_date"), dayValue(loan.dueDate)},
                           {QStringLiteral("p_notes"), cleanText(loan.notes)}};
    co_await m_client.rpc(QStringLiteral("issue_library_book"), args);
}

QCoro::Task<void> LibraryService::returnBook(QString loanId) {
    const QJsonObject args{{QStringLiteral("p_loan_id"), loanId},
                           {QStringLiteral("p_notes"), QJsonValue::Null}};
    co_await m_client.rpc(QStringLiteral("return_library_book"), args);
}

} // namespace velmora::app::library
