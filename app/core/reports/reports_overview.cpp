/*
 * Turns the JSON rows of terms, enrolments and one learner's report into display text and default
 * selections. Nothing here reads from a backend or keeps state: each function works from its
 * arguments alone, so a caller can run them again whenever a list or a report changes. The two
 * label functions and learnerId() read one row, and preferredLearner() compares rows through
 * learnerId(). The chips and subject lines both come from the same report map, with fallback words
 * where a field is blank.
 */
#include "app/core/reports/reports_overview.h"

#include "app/core/common/row_values.h"
#include "app/core/reports/report_card_values.h"

namespace velmora::app::reports::reports_overview {

namespace {

const QString separator = QStringLiteral(" · ");

// A count or a number of days, 0 when missing.
QString countOf(const QJsonValue& value) {
    const QString text = textOf(value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString textOr(const QJsonValue& value, const QString& fallback) {
    const QString text = textOf(value);
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString termLabel(const QJsonObject& term) {
    return textOf(rowOf(term, QStringLiteral("academic_years")).value(QStringLiteral("name"))) +
           separator + textOf(term.value(QStringLiteral("name")));
}

QString learnerLabel(const QJsonObject& enrolment) {
    return textOf(rowOf(enrolment, QStringLiteral("students")).value(QStringLiteral("full_name")));
}

QString learnerId(const QJsonObject& enrolment) {
    return textOf(rowOf(enrolment, QStringLiteral("students")).value(QStringLiteral("id")));
}

std::optional<QString> preferredTerm(const QJsonArray& terms,
                                     const std::optional<QString>& chosen) {
    if (terms.isEmpty())
        return std::nullopt;
    const auto idOf = [](const QJsonValue& term) {
        return textOf(term.toObject().value(QStringLiteral("id")));
    };
    // A chosen id that the list no longer holds is not an error; it falls through to the defaults
    // below.
    if (chosen) {
        for (const QJsonValue& term : terms) {
            if (idOf(term) == *chosen)
                return chosen;
        }
    }
    // With several terms in a current year, list order decides, so the caller's sorting picks the
    // term.
    for (const QJsonValue& term : terms) {
        if (rowOf(term.toObject(), QStringLiteral("academic_years"))
                .value(QStringLiteral("is_current"))
                .toBool())
            return idOf(term);
    }
    return idOf(terms.first());
}

std::optional<QString> preferredLearner(const QJsonArray& learners,
                                        const std::optional<QString>& chosen) {
    // An empty choice counts as no choice. Without this test it would match a row whose learner id
    // is missing, as learnerId() gives an empty string for that row too.
    if (chosen && !chosen->isEmpty()) {
        for (const QJsonValue& row : learners) {
            if (learnerId(row.toObject()) == *chosen)
                return chosen;
        }
    }
    const QString first = learners.isEmpty() ? QString() : learnerId(learners.first().toObject());
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

QStringList chips(const QJsonObject& report) {
    const QJsonObject summary = rowOf(report, QStringLiteral("summary"));
    const QJsonObject context = rowOf(report, QStringLiteral("report_context"));
    const QJsonObject attendance = rowOf(report, QStringLiteral("attendance"));
    // The order here is the display order. Counts fall back to 0 one by one, so 60 school days
    // with no present days read "0/60", while average and position leave a missing value to
    // report_card_values.
    return {
        QStringLiteral("Subjects: ") + countOf(summary.value(QStringLiteral("subjects"))),
        QStringLiteral("Approved: ") + countOf(summary.value(QStringLiteral("approved"))),
        QStringLiteral("Pending: ") + countOf(summary.value(QStringLiteral("pending"))),
        QStringLiteral("Average: ") +
            report_card_values::score(context.value(QStringLiteral("average_score"))),
        QStringLiteral("Position: ") +
            report_card_values::text(context.value(QStringLiteral("position_in_class"))),
        QStringLiteral("Attendance: ") + countOf(attendance.value(QStringLiteral("present_days"))) +
            QStringLiteral("/") + countOf(attendance.value(QStringLiteral("school_days"))),
    };
}

QList<SubjectLine> subjectLines(const QJsonObject& report) {
    QList<SubjectLine> lines;
    for (const QJsonValue& value : report.value(QStringLiteral("subjects")).toArray()) {
        const QJsonObject row = value.toObject();
        // The values fill SubjectLine by position. Its fields are all strings, so reordering them
        // there would mix up the texts here without a compile error.
        lines.append({textOr(rowOf(row, QStringLiteral("subject")).value(QStringLiteral("name")),
                             QStringLiteral("Subject")),
                      textOr(row.value(QStringLiteral("status")), QStringLiteral("pending")),
                      report_card_values::score(row.value(QStringLiteral("total_score"))) +
                          separator +
                          report_card_values::text(row.value(QStringLiteral("grade")))});
    }
    return lines;
}

} // namespace velmora::app::reports::reports_overview
