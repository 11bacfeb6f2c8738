/*
 * Derives what the library screens show from title and loan rows: filtered lists, totals, labels
 * and due dates. The functions keep no changing state and read no clock, so the caller passes in
 * the current day or time. Whether a loan is late is decided in one place, which the loan filter,
 * the metrics and the status label all use, so they agree for the same day. Filtered lists keep
 * the order of their input.
 */
#include "app/core/library/library_rules.h"

#include "app/core/common/row_values.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace velmora::app::library {

namespace {

const QString returned = QStringLiteral("returned");

QString trimmedText(const QJsonObject& row, const QString& column) {
    return textOf(row.value(column)).trimmed();
}

std::optional<QDate> dueDateOf(const QJsonObject& loan) {
    // Only the first ten characters are parsed, so "2024-05-03T18:00:00Z" gives 3 May 2024 with no
    // time zone conversion. Missing or malformed text gives no date.
    const QDate day =
        QDate::fromString(textOf(loan.value(QStringLiteral("due_date"))).left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// The match is exact; a loan with a missing or unknown status counts as not returned.
bool isReturned(const QJsonObject& loan) {
    return loan.value(QStringLiteral("status")).toString() == returned;
}

} // namespace

int countOf(const QJsonObject& row, const QString& column) {
    // Truncation goes towards zero, so a stored 2.9 counts as 2.
    return int(std::trunc(numberOf(row.value(column))));
}

bool isActive(const QJsonObject& title) {
    // Only a JSON true passes. A missing value, null, the number 1 or the text "true" leaves the
    // title inactive.
    return title.value(QStringLiteral("active")) == QJsonValue(true);
}

bool isOverdue(const QJsonObject& loan, const QDate& today) {
    if (isReturned(loan))
        return false;
    const std::optional<QDate> due = dueDateOf(loan);
    // The due day itself is still in time: a loan due on 3 May becomes overdue on 4 May. A loan
    // without a readable due date is never overdue.
    return due && *due < today;
}

SearchTexts titleSearchTexts(const QJsonArray& titles) {
    return SearchTexts(titles, [](const QJsonObject& title) {
        QStringList parts;
        for (const char* column : {"title", "author", "isbn", "category", "shelf"}) {
            const QJsonValue part = title.value(QLatin1String(column));
            // Absent columns are skipped so that they add neither text nor an extra space to what
            // is searched.
            if (!part.isNull() && !part.isUndefined())
                parts.append(textOf(part));
        }
        return parts.join(QLatin1Char(' '));
    });
}

// texts must have been built from this same array in the same order, because one index addresses
// both. A search that comes down to nothing returns all the titles.
QJsonArray visibleTitles(const QJsonArray& titles, const SearchTexts& texts,
                         const QString& search) {
    const QString wanted = SearchTexts::wanted(search);
    if (wanted.isEmpty())
        return titles;
    QJsonArray kept;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        if (texts.holds(index, wanted))
            kept.append(titles.at(index));
    }
    return kept;
}

// Builds the search texts anew on each call. For repeated searches over one list, build them once
// with titleSearchTexts and use the other overload.
QJsonArray visibleTitles(const QJsonArray& titles, const QString& search) {
    return visibleTitles(titles, titleSearchTexts(titles), search);
}

QJsonArray visibleLoans(const QJsonArray& loans, const QString& filter, const QDate& today) {
    if (filter == QLatin1String("all"))
        return loans;
    QJsonArray kept;
    for (const QJsonValue& value : loans) {
        const QJsonObject loan = value.toObject();
        const QString status = loan.value(QStringLiteral("status")).toString();
        // Any filter other than the named ones falls through to loans with status "issued". An
        // issued loan past its due date therefore appears there and under "overdue" as well.
        const bool keep = filter == QLatin1String("returned")  ? status == returned
                          : filter == QLatin1String("overdue") ? isOverdue(loan, today)
                                                               : status == QLatin1String("issued");
        if (keep)
            kept.append(loan);
    }
    return kept;
}

Metrics metricsOf(const QJsonArray& titles, const QJsonArray& loans, const QDate& today) {
    Metrics metrics;
    metrics.titles = int(titles.size());
    // Inactive titles count towards the totals too, unlike in lendableTitles.
    for (const QJsonValue& value : titles) {
        metrics.copies += countOf(value.toObject(), QStringLiteral("total_copies"));
        metrics.available += countOf(value.toObject(), QStringLiteral("available_copies"));
    }
    for (const QJsonValue& value : loans) {
        if (isOverdue(value.toObject(), today))
            ++metrics.overdue;
    }
    return metrics;
}

QJsonArray lendableTitles(const QJsonArray& titles) {
    QJsonArray kept;
    for (const QJsonValue& value : titles) {
        const QJsonObject title = value.toObject();
        // Both conditions are needed: an inactive title may still have copies on the shelf, and an
        // active one may have them all out.
        if (isActive(title) && countOf(title, QStringLiteral("available_copies")) > 0)
            kept.append(title);
    }
    return kept;
}

QString lendableTitleText(const QJsonObject& title) {
    return QStringLiteral("%1 (%2 available)")
        .arg(textOf(title.value(QStringLiteral("title"))))
        .arg(countOf(title, QStringLiteral("available_copies")));
}

QString availabilityText(const QJsonObject& title) {
    return QStringLiteral("%1/%2 available")
        .arg(countOf(title, QStringLiteral("available_copies")))
        .arg(countOf(title, QStringLiteral("total_copies")));
}

// Blank parts are dropped together with their separator: no author, category "Science" and shelf
// "B2" give "Science • Shelf B2".
QString titleDetails(const QJsonObject& title) {
    QStringList parts;
    for (const char* column : {"author", "category"}) {
        const QString part = trimmedText(title, QLatin1String(column));
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString shelf = trimmedText(title, QStringLiteral("shelf"));
    if (!shelf.isEmpty())
        parts.append(QStringLiteral("Shelf ") + shelf);
    return parts.join(QStringLiteral(" • "));
}

QString borrowerName(const QJsonObject& loan) {
    // The learner is tried first, and a missing or empty name moves on to the teacher before the
    // general word is used.
    for (const char* party : {"students", "teacher"}) {
        const QString name =
            textOf(rowOf(loan, QLatin1String(party)).value(QStringLiteral("full_name")));
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Borrower");
}

QString loanTitle(const QJsonObject& loan) {
    const QString title =
        textOf(rowOf(loan, QStringLiteral("library_books")).value(QStringLiteral("title")));
    return title.isEmpty() ? QStringLiteral("Book") : title;
}

QString loanStatusLabel(const QJsonObject& loan, const QDate& today) {
    // Checked first so that a loan brought back late reads "Returned". Any status that is neither
    // returned nor overdue reads "Issued".
    if (isReturned(loan))
        return QStringLiteral("Returned");
    return isOverdue(loan, today) ? QStringLiteral("Overdue") : QStringLiteral("Issued");
}

QString loanDetails(const QJsonObject& loan) {
    const std::optional<QDate> due = dueDateOf(loan);
    // The C locale keeps the month names English whatever the user's settings, as in "May 3,
    // 2024".
    const QString dueText =
        due ? QLocale::c().toString(*due, QStringLiteral("MMM d, yyyy")) : QStringLiteral("—");
    return borrowerName(loan) + QStringLiteral(" • Due ") + dueText;
}

std::optional<int> parseCopyCount(const QString& text) {
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    // toInt clears ok for empty text, for "2.5" and for numbers too large for an int; the range
    // test then rejects 0, negatives and anything above maxCopies.
    if (!ok || count < 1 || count > maxCopies)
        return std::nullopt;
    return count;
}

QDateTime defaultDueDate(const QDateTime& now) {
    // Adds 14 times 24 hours of elapsed time, not calendar days, so a local time can land on
    // another hour when the clocks change in between.
    return now.addSecs(14 * 24 * 3600);
}

QDateTime latestDueDate(const QDateTime& now) {
    // Always 365 days, so across a leap day the date falls one short: 1 March 2023 leads to 29
    // February 2024.
    return now.addSecs(365 * 24 * 3600);
}

} // namespace velmora::app::library
