#include "app/core/library/library_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonObject>

namespace velmora::app::library {

namespace {

const QString signInFirst = QStringLiteral("You must be signed in.");

QJsonValue idOrNull(const QString& id) {
    return id.isEmpty() ? QJsonValue(QJsonValue::Null) : cleanText(id);
}

// The title's texts as stored: blanks become null, the title an empty text.
QJsonObject titleColumns(const TitleForm& form) {
    if (form.totalCopies < 1)
        throw FormatError(QStringLiteral("Total copies must be at least 1."));
    return {{QStringLiteral("title"), form.title.trimmed()},
            {QStringLiteral("author"), cleanText(form.author)},
            {QStringLiteral("isbn"), cleanText(form.isbn)},
            {QStringLiteral("category"), cleanText(form.category)},
            {QStringLiteral("level"), form.level ? QJsonValue(*form.level) : QJsonValue()},
            {QStringLiteral("shelf"), cleanText(form.shelf)},
            {QStringLiteral("total_copies"), form.totalCopies}};
}

} // namespace

LibraryService::LibraryService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> LibraryService::schoolId() {
    if (currentUserId(m_client).isEmpty())
        throw FormatError(signInFirst);
    const MySchool school = co_await MySchool::resolve(m_client);
    co_return school.id();
}

QCoro::Task<bool> LibraryService::isAdmin() {
    const std::optional<QJsonObject> staff =
        co_await readStaffRow(m_client, QStringLiteral("id,role"));
    const QString role = staff ? textOf(staff->value(QStringLiteral("role"))) : QString();
    co_return role == QLatin1String("school_admin") || role == QLatin1String("platform_admin");
}

QCoro::Task<QJsonArray> LibraryService::books(bool activeOnly) {
    const QString school = co_await schoolId();
    backend::QueryBuilder query = m_client.from(QStringLiteral("library_books"));
    query
        .select(QStringLiteral("id,title,author,isbn,category,level,shelf,total_copies,"
                               "available_copies,active"))
        .eq(QStringLiteral("school_id"), school);
    if (activeOnly)
        query.eq(QStringLiteral("active"), true);
    co_return co_await query.order(QStringLiteral("title"), false).execute();
}

QCoro::Task<QJsonArray> LibraryService::loans() {
    const QString school = co_await schoolId();
    co_return co_await m_client.from(QStringLiteral("library_loans"))
        .select(QStringLiteral(
            "id,book_id,student_id,teacher_user_id,issue_date,due_date,returned_at,status,notes,"
            "library_books(title,author),students(full_name,student_code),"
            "teacher:school_users!library_loans_teacher_user_id_fkey(full_name)"))
        .eq(QStringLiteral("school_id"), school)
        .order(QStringLiteral("issue_date"), false)
        .execute();
}

QCoro::Task<QJsonArray> LibraryService::students() {
    const QString school = co_await schoolId();
    co_return co_await m_client.from(QStringLiteral("students"))
        .select(QStringLiteral("id,full_name,student_code"))
        .eq(QStringLiteral("school_id"), school)
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QJsonArray> LibraryService::teachers() {
    const QString school = co_await schoolId();
    const QStringList roles{QStringLiteral("teacher"), QStringLiteral("class_teacher")};
    co_return co_await m_client.from(QStringLiteral("school_users"))
        .select(QStringLiteral("id,full_name,role"))
        .eq(QStringLiteral("school_id"), school)
        .in(QStringLiteral("role"), roles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<void> LibraryService::createBook(TitleForm form) {
    QJsonObject row = titleColumns(form);
    const QString school = co_await schoolId();
    row.insert(QStringLiteral("school_id"), school);
    row.insert(QStringLiteral("available_copies"), form.totalCopies);
    row.insert(QStringLiteral("active"), true);
    row.insert(QStringLiteral("created_by"), currentUserId(m_client));
    co_await m_client.from(QStringLiteral("library_books")).insert(row).execute();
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
    const QString school = co_await schoolId();
    const QJsonArray changed = co_await m_client.from(QStringLiteral("library_books"))
                                   .update(changes)
                                   .eq(QStringLiteral("id"), bookId)
                                   .eq(QStringLiteral("school_id"), school)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.isEmpty())
        throw FormatError(QStringLiteral("This library title could not be found."));
}

QCoro::Task<void> LibraryService::issueBook(LoanForm loan) {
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
