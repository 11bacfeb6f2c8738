#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the settings page works out from the rows it reads.
namespace velmora::app::school::settings_rules {

// The five foundation items: a school name (as typed), an academic year, and at least one class,
// subject and learner in the set-up counts.
inline constexpr int readinessItems = 5;
int readyItems(const QString& schoolName, const QJsonArray& years, const QJsonArray& counts);

// The count of key in the set-up counts as text; "0" when the key or its count is missing.
QString countOf(const QJsonArray& counts, const QString& key);

// The year the page calls current: the first flagged `is_current`; when no year is flagged, the
// first of the list (the latest name); none when there is no year.
std::optional<QJsonObject> currentYear(const QJsonArray& years);

// A year's terms as its card lists them: the standard terms found ("Term 1", "Term 2", "Term 3",
// matched trimmed and in any case; the later of two alike wins) in that order, then every other
// term in the backend's order; and the standard names that are missing.
struct YearTerms {
    QList<QJsonObject> rows;
    QStringList missing;
};
YearTerms yearTerms(const QJsonArray& terms);

// A stored "yyyy-MM-dd" date, or none when it is empty or does not parse.
std::optional<QDate> storedDate(const QJsonValue& value);
// "8 Sep 2026  →  18 Dec 2026", with "Date not set" for a missing date.
QString termDates(const QJsonObject& term);

} // namespace velmora::app::school::settings_rules
