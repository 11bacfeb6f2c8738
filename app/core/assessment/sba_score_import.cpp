/*
 * Matches the records of a score file to the register's learners by student code and returns the
 * scores to send. The learners are indexed by code first, then each record is checked in file
 * order for its activity, its code and its score. A fault throws, which discards the rows gathered
 * so far, so a caller gets a complete result or none.
 */
#include "app/core/assessment/sba_score_import.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/sba_rules.h"
#include "platform/base/errors.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace velmora::app::assessment {

namespace {

constexpr qsizetype maxRecords = 1000;

const QString codeColumn = QStringLiteral("student_code");
const QString scoreColumn = QStringLiteral("score");
const QString titleColumn = QStringLiteral("activity_title");
const QString maximumColumn = QStringLiteral("max_score");

// A code stored as a JSON number is turned into text first, because the file's codes are compared
// as text.
QString codeOf(const QJsonObject& learner) {
    const QJsonValue code = learner.value(QStringLiteral("student_code"));
    return TabularParser::trim(code.isDouble() ? mark_rules::plainNumber(code) : code.toString());
}

// The learners by code; learners without one cannot be named by a file.
QHash<QString, QJsonObject> learnersByCode(const QJsonArray& learners) {
    QHash<QString, QJsonObject> byCode;
    for (const QJsonValue& value : learners) {
        const QJsonObject learner = value.toObject();
        const QString code = codeOf(learner);
        if (code.isEmpty())
            continue;
        // Two learners with one code would make a row ambiguous, so the whole import stops, even
        // when the file does not mention that code.
        if (byCode.contains(code))
            throw FormatError(QStringLiteral("Student code ") + code +
                              QStringLiteral(" is duplicated in this class. Ask your "
                                             "administrator to correct it."));
        byCode.insert(code, learner);
    }
    return byCode;
}

// Being noreturn, it lets the code after a failed check rely on that check, such as reading *score
// below.
[[noreturn]] void refuseRow(int row, const QString& reason) {
    throw FormatError(QStringLiteral("Row ") + QString::number(row) + QStringLiteral(": ") +
                      reason);
}

} // namespace

QList<SbaScoreRow> SbaScoreImport::validate(const TabularRows& rows, const QJsonArray& learners,
                                            const QString& title, double maximum) {
    if (!std::isfinite(maximum) || maximum <= 0)
        throw FormatError(QStringLiteral("Select an activity with a valid maximum."));
    const QList<TabularRecord> records = TabularParser::records(
        rows, {codeColumn, scoreColumn},
        {codeColumn, QStringLiteral("full_name"), scoreColumn, titleColumn, maximumColumn});
    if (records.size() > maxRecords)
        throw FormatError(QStringLiteral("Import at most 1,000 learners at a time."));
    const QHash<QString, QJsonObject> byCode = learnersByCode(learners);
    const QString activity = TabularParser::trim(title);

    QList<SbaScoreRow> scores;
    QSet<QString> seen;
    for (qsizetype index = 0; index < records.size(); ++index) {
        const TabularRecord& record = records.at(index);
        // The header counts as row 1, so the record at index 0 is reported as row 2.
        const int row = int(index) + 2;
        // The title and maximum are compared only when the record has those columns; a file with
        // just codes and scores is accepted without them.
        if (record.contains(titleColumn) &&
            TabularParser::trim(record.value(titleColumn)) != activity)
            refuseRow(row, QStringLiteral("this template belongs to a different activity. Select "
                                          "the correct activity or download a fresh template."));
        if (record.contains(maximumColumn)) {
            const std::optional<double> stated =
                sba_rules::parseDecimal(TabularParser::trim(record.value(maximumColumn)));
            // Compared as numbers, so "20" and "20.00" both match a maximum of 20.
            if (!stated || *stated != maximum)
                refuseRow(row, QStringLiteral("the template maximum does not match this "
                                              "activity. Download a fresh template."));
        }
        const QString code = TabularParser::trim(record.value(codeColumn));
        if (code.isEmpty() || !byCode.contains(code) || seen.contains(code))
            refuseRow(row, QStringLiteral("use a unique student code enrolled in this class."));
        // Recorded before the blank check, so a code that appears twice is refused even if one of
        // its scores is blank.
        seen.insert(code);
        const QString scoreText = TabularParser::trim(record.value(scoreColumn));
        // Blank means no change, whereas "0" goes on and is imported as a mark of zero.
        if (scoreText.isEmpty())
            continue;
        const std::optional<double> score = sba_rules::markWithin(scoreText, maximum);
        if (!score)
            refuseRow(row, QStringLiteral("enter a score from 0 to ") +
                               mark_rules::decimalText(maximum) +
                               QStringLiteral(" with up to two decimals."));
        const QJsonObject learner = byCode.value(code);
        scores.append({learner.value(QStringLiteral("student_id")), code,
                       learner.value(QStringLiteral("full_name")).toString(), *score});
    }
    // Reached with nothing gathered when every score was blank.
    if (scores.isEmpty())
        throw FormatError(
            QStringLiteral("No scores to import. Blank scores preserve existing marks."));
    return scores;
}

} // namespace velmora::app::assessment
