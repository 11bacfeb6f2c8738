/*
 * Decides what is shown around report cards: which term is current, whether a report is ready or
 * published, and how labels, statuses and progress read. The functions keep no state and work on
 * JSON rows alone, so the result depends on the arguments, apart from the local time zone used for
 * the publication time. Missing fields mostly fall back to a default, such as zero, false or a
 * dash, instead of failing.
 */
#include "app/core/reports/report_card_rules.h"

#include "app/core/common/row_values.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace velmora::app::reports::report_card_rules {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The calendar day an ISO date or date and time names; invalid when it names none.
QDate calendarDay(const QJsonValue& value) {
    // The day is the one written in the text, with no time zone applied: "2025-03-14T23:30:00Z"
    // gives 14 March everywhere. Anything after the tenth character must complete a valid date and
    // time, so "2025-03-14xyz" is refused. A value that is not a string reads as empty and gives
    // no day.
    const QString text = value.toString().trimmed();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid() ||
        (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODate).isValid()))
        return {};
    return date;
}

QJsonObject summaryOf(const QJsonObject& report) {
    return report.value(key("summary")).toObject();
}

} // namespace

// Both end days belong to the term, and the first match wins if terms overlap. A term lacking a
// valid start or end is passed over. When none matches, the first in the list is taken, so the
// caller's order matters; an empty list gives a null string.
QString currentTermId(const QJsonArray& terms, const QDate& today) {
    for (const QJsonValue& value : terms) {
        const QJsonObject term = value.toObject();
        const QDate start = calendarDay(term.value(key("start_date")));
        const QDate end = calendarDay(term.value(key("end_date")));
        if (start.isValid() && end.isValid() && start <= today && today <= end)
            return textOf(term.value(key("id")));
    }
    return terms.isEmpty() ? QString() : textOf(terms.first().toObject().value(key("id")));
}

QString termLabel(const QJsonObject& term) {
    return textOf(rowOf(term, key("academic_years")).value(key("name"))) + QStringLiteral(" · ") +
           textOf(term.value(key("name")));
}

QString learnerLabel(const QJsonObject& enrolment) {
    return textOf(rowOf(enrolment, key("students")).value(key("full_name"))) +
           QStringLiteral(" · ") + textOf(rowOf(enrolment, key("classes")).value(key("name")));
}

// Only a JSON true counts; a number or the text "true" reads as not ready.
bool isReady(const QJsonObject& report) {
    return summaryOf(report).value(key("ready")).toBool(false);
}

// Any text in published_at that is not empty counts, whether or not it can be read as a date.
bool isPublished(const QJsonObject& report) {
    const QJsonValue at = report.value(key("details")).toObject().value(key("published_at"));
    return !at.isNull() && !at.isUndefined() && !textOf(at).isEmpty();
}

QString readinessText(const QJsonObject& report) {
    const QJsonObject summary = summaryOf(report);
    const int subjects = summary.value(key("subjects")).toInt(0);
    const int approved = summary.value(key("approved")).toInt(0);
    // One subject reads in the singular: "the 1 subject result is approved", never "all 1".
    const bool one = subjects == 1;
    // The report's own ready flag chooses the sentence, not a comparison of the two counts. When
    // it is not set, 3 approved of 5 reads "3 of 5 subject results are approved."
    if (isReady(report))
        return (one ? QStringLiteral("The 1 subject result is approved.")
                    : QStringLiteral("All %1 subject results are approved.").arg(subjects)) +
               QStringLiteral(" This report is ready for publication.");
    return QStringLiteral("%1 of %2 ").arg(approved).arg(subjects) +
           (one ? QStringLiteral("subject result is approved.")
                : QStringLiteral("subject results are approved.")) +
           QStringLiteral(" Approve every required result before final publication.");
}

QString publishedLine(const QJsonValue& publishedAt) {
    const QString stored = textOf(publishedAt);
    const QDateTime at = QDateTime::fromString(stored.trimmed(), Qt::ISODateWithMs);
    // A time that cannot be parsed is shown as it was stored. Otherwise it is turned into local
    // time, and the C locale keeps the month and AM or PM in English on any system.
    if (!at.isValid())
        return QStringLiteral("Published ") + stored;
    return QStringLiteral("Published ") +
           QLocale::c().toString(at.toLocalTime(), QStringLiteral("d MMM yyyy, h:mm AP"));
}

QString statusText(const QJsonValue& status) {
    if (status.isNull() || status.isUndefined())
        return QStringLiteral("-");
    const QString text = textOf(status);
    if (text == u"approved")
        return QStringLiteral("Approved");
    if (text == u"pending")
        return QStringLiteral("Pending");
    if (text == u"not_created")
        return QStringLiteral("Not created");
    // A status without wording of its own is shown as it came.
    return text;
}

QList<std::pair<QString, QString>> classesOf(const QJsonArray& enrolments) {
    QList<std::pair<QString, QString>> classes;
    for (const QJsonValue& value : enrolments) {
        const QJsonValue embedded = value.toObject().value(key("classes"));
        if (!embedded.isObject())
            continue;
        const QString id = textOf(embedded.toObject().value(key("id")));
        const QString name = textOf(embedded.toObject().value(key("name")));
        // Classes keep the order in which they first appear. When an id comes again, its entry
        // stays in place and takes the later name.
        const auto known = std::find_if(classes.begin(), classes.end(),
                                        [&](const auto& entry) { return entry.first == id; });
        if (known == classes.end())
            classes.append({id, name});
        else
            known->second = name;
    }
    return classes;
}

// Keeps the order of the enrolments, and a learner enrolled twice in the class is listed twice.
QStringList learnerIdsOf(const QJsonArray& enrolments, const QString& classId) {
    QStringList ids;
    for (const QJsonValue& value : enrolments) {
        const QJsonObject row = value.toObject();
        if (textOf(rowOf(row, key("classes")).value(key("id"))) == classId)
            ids.append(textOf(row.value(key("student_id"))));
    }
    return ids;
}

QString batchProgress(int offset, int count) {
    // The offset counts from zero and the sentence from one. The end is capped for a last batch
    // that is not full: offset 20 of 23 reads "21–23 of 23" when batchSize is at least 3.
    const int end = std::min(offset + batchSize, count);
    return QStringLiteral("Preparing learners %1–%2 of %3…").arg(offset + 1).arg(end).arg(count);
}

} // namespace velmora::app::reports::report_card_rules
