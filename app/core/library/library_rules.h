#pragma once

#include "app/core/common/search_texts.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// How the library page reads its titles and loans: the overdue rule, the search, the loan
// filters, the four metrics and the texts of a row. Pure functions of backend rows; "today" is
// the caller's local calendar date.
namespace velmora::app::library {

// Largest number of copies a title may have (the database holds the same bound).
inline constexpr int maxCopies = 100000;
// Lengths of a title's texts (the database holds the same bounds).
inline constexpr int maxTitleLength = 300;
inline constexpr int maxAuthorLength = 200;
inline constexpr int maxIsbnLength = 40;
inline constexpr int maxCategoryLength = 100;
inline constexpr int maxShelfLength = 100;
inline constexpr int maxNotesLength = 1000;

// A count field of a row as a whole number (null and missing count as 0, fractions are cut).
int countOf(const QJsonObject& row, const QString& column);
// A title counts as active only when `active` is true.
bool isActive(const QJsonObject& title);

// Not returned (a missing status counts as not returned), with a due date that parses and lies
// strictly before today. A loan due today is not overdue.
bool isOverdue(const QJsonObject& loan, const QDate& today);

// What the search finds a title by: its title, author, ISBN, category and shelf, joined with
// single spaces.
SearchTexts titleSearchTexts(const QJsonArray& titles);
// The titles whose search text (titleSearchTexts, found once for the titles) contains the trimmed
// search text, without regard to case; every title for an empty search. Order kept.
QJsonArray visibleTitles(const QJsonArray& titles, const SearchTexts& texts, const QString& search);
QJsonArray visibleTitles(const QJsonArray& titles, const QString& search);

// The loan filters: "active" (issued, overdue ones included), "overdue", "returned" and "all".
QJsonArray visibleLoans(const QJsonArray& loans, const QString& filter, const QDate& today);

struct Metrics {
    int titles = 0;
    int copies = 0;
    int available = 0;
    int overdue = 0;
};
Metrics metricsOf(const QJsonArray& titles, const QJsonArray& loans, const QDate& today);

// The titles the issue dialog offers: active, with a copy on the shelf, in loaded order.
QJsonArray lendableTitles(const QJsonArray& titles);
// "Atlas (2 available)".
QString lendableTitleText(const QJsonObject& title);

// "3/5 available".
QString availabilityText(const QJsonObject& title);
// The grey line under a title: author, category and "Shelf <shelf>", each when not blank,
// joined with " • "; empty when all three are blank.
QString titleDetails(const QJsonObject& title);

// The learner's name, else the teacher's, else "Borrower".
QString borrowerName(const QJsonObject& loan);
// The book's title, "Book" when missing.
QString loanTitle(const QJsonObject& loan);
// "Returned", "Overdue" or "Issued".
QString loanStatusLabel(const QJsonObject& loan, const QDate& today);
// "Ama Mensah • Due Dec 27, 2026" ("—" for a due date that does not parse).
QString loanDetails(const QJsonObject& loan);

// The copy count typed in the title editor: a whole number from 1 to maxCopies, spaces around it
// allowed; none otherwise ("Enter a valid copy count.").
std::optional<int> parseCopyCount(const QString& text);

// The issue dialog's due dates: 14 days from now when it opens, at most 365 days ahead.
QDateTime defaultDueDate(const QDateTime& now);
QDateTime latestDueDate(const QDateTime& now);

} // namespace velmora::app::library
