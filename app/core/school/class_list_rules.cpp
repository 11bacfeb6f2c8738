/*
 * Turns class rows, counts and server replies into the wording and page numbers of a class list,
 * with no server access and no stored state. The search goes through levelOf, so a row is found by
 * the same level number that function gives other callers. The deletion rule and its explanation
 * read the same three usage keys, which must match the keys ClassesService::classUsage writes.
 */
#include "app/core/school/class_list_rules.h"

#include "app/core/school/school_rows.h"

#include <algorithm>

namespace velmora::app::school::class_list {

namespace {

// Adds an "s" unless the count is exactly 1, so 0 gives "0 subjects"; it suits only words with a
// regular plural.
QString plural(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString replyCount(const QJsonObject& reply, const QString& key) {
    const QString value = school_rows::text(reply, key);
    return value.isEmpty() ? QStringLiteral("0") : value;
}

} // namespace

// Accepts the level as a JSON number or as numeric text: 7, "7" and "7.0" all give 7. Text that is
// not a number converts to 0, the same result as a missing or null level.
int levelOf(const QJsonObject& row) {
    const QJsonValue level = row.value(QStringLiteral("level"));
    if (level.isDouble())
        return static_cast<int>(level.toDouble());
    if (level.isString())
        return static_cast<int>(level.toString().toDouble());
    return 0;
}

QList<QJsonObject> filtered(const QJsonArray& rows, const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<QJsonObject> kept;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString level = QString::number(levelOf(row));
        // Each test is a substring match, so "basic" alone keeps all rows, and a row without a
        // level is found by "0".
        if (q.isEmpty() || row.value(QStringLiteral("name")).toString().toLower().contains(q) ||
            level.contains(q) || (QStringLiteral("basic ") + level).contains(q))
            kept.append(row);
    }
    return kept;
}

int pageCount(int rowCount) {
    // Adding pageSize - 1 before the integer division rounds up: 8 rows give 15 / 8 = 1 page, 9
    // rows give 16 / 8 = 2.
    return rowCount <= 0 ? 0 : (rowCount + pageSize - 1) / pageSize;
}

QString showingLine(int page, int total) {
    const int start = page * pageSize + 1;
    // The last page may be short, so the end is capped at the total: page 1 of 9 rows starts at 9
    // and ends at min(16, 9) = 9.
    const int end = std::min(page * pageSize + pageSize, total);
    return QStringLiteral("Showing %1–%2 of %3").arg(start).arg(end).arg(total);
}

QString countLine(int total) {
    return QString::number(total) +
           (total == 1 ? QStringLiteral(" class") : QStringLiteral(" classes"));
}

QString detailLine(int level, int subjectCount) {
    return QStringLiteral("Basic ") + QString::number(level) + QStringLiteral(" • ") +
           plural(subjectCount, QStringLiteral("subject")) + QStringLiteral(" configured");
}

QString deleteQuestion(const QString& name, int links) {
    const QString shown = name.isEmpty() ? QStringLiteral("this class") : name;
    return QStringLiteral("Delete ") + shown + QStringLiteral(" permanently?\n\n") +
           QStringLiteral("This class has no learner enrolments, teacher assignments, or "
                          "assessment periods. ") +
           plural(links, QStringLiteral("class-subject link")) +
           QStringLiteral(" will also be removed.\n\nThis action cannot be undone.");
}

QString inUseExplanation(const QString& name, const QMap<QString, int>& usage) {
    const QString shown = name.isEmpty() ? QStringLiteral("This class") : name;
    return shown + QStringLiteral(" is already in use.\n\n") +
           QStringLiteral("Learner enrolments: %1\nTeacher assignments: %2\nAssessment periods: %3")
               .arg(usage.value(QStringLiteral("enrolments")))
               .arg(usage.value(QStringLiteral("teacher_assignments")))
               .arg(usage.value(QStringLiteral("assessment_periods"))) +
           QStringLiteral("\n\nArchive the class instead so historical school records remain "
                          "intact.");
}

// Adds the three counts that block deletion; a key missing from the map counts as 0.
// ClassesService::deleteClass applies the same sum to fresh counts, so a change to the rule
// belongs in both places.
bool inUse(const QMap<QString, int>& usage) {
    return usage.value(QStringLiteral("enrolments")) +
               usage.value(QStringLiteral("teacher_assignments")) +
               usage.value(QStringLiteral("assessment_periods")) >
           0;
}

QString setupReport(const QJsonObject& reply) {
    return QStringLiteral("Academic structure ready: ") +
           replyCount(reply, QStringLiteral("classes")) + QStringLiteral(" classes, ") +
           replyCount(reply, QStringLiteral("subjects")) + QStringLiteral(" subjects and ") +
           replyCount(reply, QStringLiteral("class_subject_links")) +
           QStringLiteral(" class-subject links.");
}

} // namespace velmora::app::school::class_list
