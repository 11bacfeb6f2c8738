/*
 * Turns a term's readiness counts into chip texts and one line of advice, and picks the term to
 * open with. The keys are shared by the chip list and the advice, so both read the same fields of
 * the reply. Nothing is stored here: each function works from the JSON it is given.
 */
#include "app/core/calendar/term_progress.h"

#include "app/core/calendar/academic_calendar.h"
#include "app/core/common/row_values.h"

namespace velmora::app::calendar::term_progress {

namespace {

const QString kUncreated = QStringLiteral("uncreated_periods");
const QString kMissing = QStringLiteral("missing_marks");
const QString kSubmitted = QStringLiteral("submitted_periods");
const QString kReady = QStringLiteral("ready_reports");
const QString kPublished = QStringLiteral("published_reports");

} // namespace

const QList<Count>& counts() {
    static const QList<Count> list{
        {kUncreated, QStringLiteral("Assessments to create"), QStringLiteral("/assessments")},
        {kMissing, QStringLiteral("Missing mark cells"), QStringLiteral("/marks")},
        {kSubmitted, QStringLiteral("Awaiting approval"), QStringLiteral("/assessments")},
        {kReady, QStringLiteral("Reports ready"), QStringLiteral("/report-card")},
        {kPublished, QStringLiteral("Reports published"), QStringLiteral("/report-card")}};
    return list;
}

double valueOf(const QJsonObject& progress, const QString& key) {
    return numberOf(progress.value(key));
}

QString chipText(const Count& count, const QJsonObject& progress) {
    // The number is wrapped in a QJsonValue again because textOf is given JSON values, here as for
    // the other fields.
    return count.label + QStringLiteral(": ") + textOf(QJsonValue(valueOf(progress, count.key)));
}

// The tests follow the order of the work, from creating assessments to publishing reports, and the
// first count above zero wins. With 2 missing marks and 5 ready reports the advice is about the
// marks; moving a test changes which advice hides the others.
QString nextStep(const QJsonObject& progress) {
    if (valueOf(progress, kUncreated) > 0)
        return QStringLiteral("Next: create the missing assessment periods.");
    if (valueOf(progress, kMissing) > 0)
        return QStringLiteral("Next: complete missing marks and transfer any SBA activity totals "
                              "before submitting.");
    if (valueOf(progress, kSubmitted) > 0)
        return QStringLiteral("Next: review submitted assessments for approval.");
    if (valueOf(progress, kReady) > 0)
        return QStringLiteral("Approved reports are available. Preview them before publishing.");
    return QStringLiteral("No reports are ready yet. Review enrolments, subject coverage and "
                          "assessment approval.");
}

bool reportsReady(const QJsonObject& progress) {
    return valueOf(progress, kReady) > 0;
}

QString termLabel(const QJsonObject& term) {
    return displayNameOf(term.value(QStringLiteral("academic_years"))) + QStringLiteral(" — ") +
           textOf(term.value(QStringLiteral("name")));
}

QString initialTermId(const QJsonArray& terms, const QDateTime& now) {
    // The computer's own zone decides here, unlike AcademicCalendar::at, which goes by the UTC
    // day. Near midnight the two can therefore see different days.
    const QDateTime local = now.toLocalTime();
    for (const QJsonValue& value : terms) {
        const QJsonObject term = value.toObject();
        const QDate start =
            AcademicCalendar::dayOf(term.value(QStringLiteral("start_date")).toString());
        const QDate end =
            AcademicCalendar::dayOf(term.value(QStringLiteral("end_date")).toString());
        if (!start.isValid() || !end.isValid())
            continue;
        // The upper bound is the start of the day after the end date and is itself left out: a
        // term ending 2026-12-17 holds the whole of the 17th and stops as the 18th begins.
        if (local >= start.startOfDay() && local < end.addDays(1).startOfDay())
            return textOf(term.value(QStringLiteral("id")));
    }
    // Reached in a vacation, or when no term has two readable dates; the first term is then taken
    // even if its own dates are unreadable.
    return terms.isEmpty() ? QString()
                           : textOf(terms.first().toObject().value(QStringLiteral("id")));
}

} // namespace velmora::app::calendar::term_progress
