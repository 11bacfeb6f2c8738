/*
 * Turns parsed spreadsheet records into cell texts for a marks sheet, which it reads but does not
 * change. cells() first finds the sheet's class and examination components, then matches each
 * record to a learner by code and checks both marks against those components. The results gather
 * in a local list that is returned only after the last record has passed, so an exception leaves
 * the caller with nothing to apply.
 */
#include "app/core/assessment/mark_import.h"

#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_sheet.h"
#include "platform/base/errors.h"

#include <QJsonObject>
#include <QSet>
#include <optional>

namespace velmora::app::assessment::mark_import {

namespace {

// The refusal text in cells() spells this number out, so the two must change together.
constexpr qsizetype maxLearners = 500;

// The single component of a kind, or none when the period has not exactly one.
std::optional<QJsonObject> onlyComponent(const QJsonArray& components,
                                         bool (*ofKind)(const QJsonObject&)) {
    std::optional<QJsonObject> found;
    for (const QJsonValue& value : components) {
        const QJsonObject component = value.toObject();
        if (!ofKind(component))
            continue;
        if (found)
            return std::nullopt;
        found = component;
    }
    return found;
}

// A code held as a JSON number becomes plain digits, so 1042 matches the text "1042" in a file.
QString learnerCode(const QJsonObject& learner) {
    const QJsonValue code =
        learner.value(QStringLiteral("students")).toObject().value(QStringLiteral("student_code"));
    return code.isDouble() ? mark_rules::plainNumber(code) : code.toString();
}

} // namespace

const QStringList& columns() {
    static const QStringList names{QStringLiteral("student_code"), QStringLiteral("sba"),
                                   QStringLiteral("exams")};
    return names;
}

QList<std::pair<QString, QString>> cells(const QList<TabularRecord>& records,
                                         const MarksSheet& sheet) {
    if (records.size() > maxLearners)
        throw FormatError(QStringLiteral("Import up to 500 learners at a time."));
    const std::optional<QJsonObject> classComponent =
        onlyComponent(sheet.components(), mark_rules::isClassComponent);
    const std::optional<QJsonObject> examComponent =
        onlyComponent(sheet.components(), mark_rules::isExamComponent);
    if (!classComponent || !examComponent)
        throw PlainError(QStringLiteral("mark import needs one class and one examination "
                                        "component"));
    const std::pair<QString, QJsonObject> targets[] = {{QStringLiteral("sba"), *classComponent},
                                                       {QStringLiteral("exams"), *examComponent}};

    QList<std::pair<QString, QString>> filled;
    QSet<QString> seen;
    for (const TabularRecord& record : records) {
        const QString written = record.value(QStringLiteral("student_code"));
        // Codes are compared in lower case, so "ab1" and "AB1" are the same learner and count as a
        // repeat; the text as written is kept for the messages.
        const QString code = written.toLower();
        QString learnerId;
        // An empty code searches no learners. Otherwise it would match a learner who has no code.
        for (const QJsonValue& learner : code.isEmpty() ? QJsonArray() : sheet.learners()) {
            if (learnerCode(learner.toObject()).toLower() == code) {
                learnerId = mark_rules::textOf(learner.toObject(), QStringLiteral("student_id"));
                break;
            }
        }
        if (learnerId.isEmpty() || seen.contains(code))
            throw FormatError(QStringLiteral("Unknown or duplicated learner code: ") + written +
                              QStringLiteral("."));
        seen.insert(code);
        for (const auto& [column, component] : targets) {
            const QString text = record.value(column);
            // A missing maximum would read as 0 and make good marks look like the user's mistake,
            // so it fails as a general error instead.
            if (!component.contains(QStringLiteral("max_score")) ||
                component.value(QStringLiteral("max_score")).isNull())
                throw PlainError(QStringLiteral("mark import needs component maxima"));
            const double maximum = mark_rules::componentMaximum(component);
            // Only a truly empty text skips the check; one made of spaces is refused as an invalid
            // mark.
            if (!text.isEmpty() && !mark_rules::isValidMark(text, maximum))
                throw FormatError(QStringLiteral("Invalid ") + column +
                                  QStringLiteral(" mark for ") + written +
                                  QStringLiteral(". Use 0–") + mark_rules::decimalText(maximum) +
                                  QStringLiteral("."));
            filled.append({MarksSheet::cellKey(learnerId,
                                               mark_rules::textOf(component, QStringLiteral("id"))),
                           text});
        }
    }
    return filled;
}

} // namespace velmora::app::assessment::mark_import
