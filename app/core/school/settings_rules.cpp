/*
 * Works out what a settings page shows from JSON rows already read: readiness, the current year,
 * the order of terms and date texts. The functions keep no state and make no requests. Missing or
 * odd values turn into "0", none or "Date not set" instead of an error.
 */
#include "app/core/school/settings_rules.h"

#include <QHash>

namespace velmora::app::school::settings_rules {

namespace {

const QStringList kStandardTerms{QStringLiteral("Term 1"), QStringLiteral("Term 2"),
                                 QStringLiteral("Term 3")};

// Matching key for a term name: " TERM 1 " becomes "term 1". A term without a name gets an empty
// key and so lands among the others.
QString termKey(const QJsonObject& term) {
    return term.value(QStringLiteral("name")).toString().trimmed().toLower();
}

QString shownDate(const QJsonValue& value) {
    const std::optional<QDate> date = storedDate(value);
    return date ? date->toString(QStringLiteral("d MMM yyyy")) : QStringLiteral("Date not set");
}

} // namespace

QString countOf(const QJsonArray& counts, const QString& key) {
    for (const QJsonValue& entry : counts) {
        const QJsonObject count = entry.toObject();
        if (count.value(QStringLiteral("key")).toString() != key)
            continue;
        const QJsonValue value = count.value(QStringLiteral("count"));
        // The first entry with the key decides, even when its count is not a number. A fractional
        // count such as 2.5 also reads as "0", since toInteger falls back to 0 for anything but a
        // whole number.
        return value.isDouble() ? QString::number(value.toInteger()) : QStringLiteral("0");
    }
    return QStringLiteral("0");
}

// A named school with one year, 3 classes, 0 subjects and 20 learners scores 4. The result never
// exceeds readinessItems, which must grow with any test added here.
int readyItems(const QString& schoolName, const QJsonArray& years, const QJsonArray& counts) {
    int ready = 0;
    if (!schoolName.trimmed().isEmpty())
        ++ready;
    if (!years.isEmpty())
        ++ready;
    for (const QString& key :
         {QStringLiteral("classes"), QStringLiteral("subjects"), QStringLiteral("students")}) {
        if (countOf(counts, key) != QStringLiteral("0"))
            ++ready;
    }
    return ready;
}

std::optional<QJsonObject> currentYear(const QJsonArray& years) {
    for (const QJsonValue& year : years) {
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return year.toObject();
    }
    if (years.isEmpty())
        return std::nullopt;
    return years.first().toObject();
}

YearTerms yearTerms(const QJsonArray& terms) {
    // Keyed by lower-case name, so inserting a second "Term 1" replaces the first.
    QHash<QString, QJsonObject> standard;
    QList<QJsonObject> others;
    for (const QJsonValue& value : terms) {
        const QJsonObject term = value.toObject();
        const QString key = termKey(term);
        bool isStandard = false;
        for (const QString& name : kStandardTerms)
            isStandard = isStandard || key == name.toLower();
        if (isStandard)
            standard.insert(key, term);
        else
            others.append(term);
    }
    YearTerms shown;
    // Terms "Exam", "term 2" and "TERM 1" come out as "TERM 1", "term 2", "Exam", with "Term 3"
    // missing. Rows keep their stored spelling.
    for (const QString& name : kStandardTerms) {
        const auto found = standard.constFind(name.toLower());
        if (found == standard.constEnd())
            shown.missing.append(name);
        else
            shown.rows.append(*found);
    }
    shown.rows.append(others);
    return shown;
}

std::optional<QDate> storedDate(const QJsonValue& value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Ten characters are the date part, so "2026-09-08T00:00:00Z" reads as 8 Sep 2026.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString termDates(const QJsonObject& term) {
    return shownDate(term.value(QStringLiteral("start_date"))) + QStringLiteral("  →  ") +
           shownDate(term.value(QStringLiteral("end_date")));
}

} // namespace velmora::app::school::settings_rules
