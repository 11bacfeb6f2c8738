#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::library {

// A title as the editor saves it; blank texts are stored as null (the title as an empty text).
struct TitleForm {
    QString title;
    QString author;
    QString isbn;
    QString category;
    std::optional<int> level; // none: all levels
    QString shelf;
    int totalCopies = 1;
};

// A copy lent to exactly one borrower: a learner or a teacher.
struct LoanForm {
    QString bookId;
    QDate dueDate;
    QString notes;
    QString studentId;
    QString teacherUserId;
};

// The school library: titles with their copy counts and the loans of copies. Titles are written
// directly; loans change only through the lending and returning procedures, and the database
// counts the copies on the shelf. Its own refusals are FormatErrors; backend failures pass through.
class LibraryService {
public:
    explicit LibraryService(backend::BackendClient& client = sharedClient());

    // Every call but issueBook and returnBook refuses with "You must be signed in." when nobody is
    // signed in and with "Your school profile could not be found." when the caller has no school.

    // id, title, author, isbn, category, level, shelf, total_copies, available_copies, active;
    // Z to A by title.
    QCoro::Task<QJsonArray> books(bool activeOnly);
    // Every loan with its title, learner and teacher, the newest issue first.
    QCoro::Task<QJsonArray> loans();
    // The active learners and the teachers who may borrow, Z to A by name.
    QCoro::Task<QJsonArray> students();
    QCoro::Task<QJsonArray> teachers();

    QCoro::Task<void> createBook(TitleForm form);
    QCoro::Task<void> updateBook(QString bookId, TitleForm form);
    QCoro::Task<void> setBookActive(QString bookId, bool active);
    QCoro::Task<void> issueBook(LoanForm loan);
    QCoro::Task<void> returnBook(QString loanId);

private:
    QCoro::Task<void> changeTitle(QString bookId, QJsonObject changes);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::library
