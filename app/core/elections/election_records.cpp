/*
 * Reads lists and flags out of election answers and lays out the issued codes as rows for a file.
 * The reading is strict, so a malformed answer stops the work instead of yielding partial data.
 */
#include "app/core/elections/election_records.h"

#include "app/core/common/row_values.h"
#include "platform/base/errors.h"

namespace velmora::app::elections {

QList<QJsonObject> electionRows(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw PlainError(QStringLiteral("An election list has the wrong shape."));
    QList<QJsonObject> rows;
    // One bad entry fails the whole list, because silently dropping it would falsify counts made
    // from the rows.
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            throw PlainError(QStringLiteral("An election row has the wrong shape."));
        rows.append(item.toObject());
    }
    return rows;
}

bool isExactlyTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

QString electionCodesFileName(const QJsonObject& detail) {
    return QStringLiteral("Velmora_Election_Codes_") + textOf(detail.value(QStringLiteral("id"))) +
           QStringLiteral(".csv");
}

QList<QJsonArray> electionCodesRows(const QList<QJsonObject>& codes) {
    // Cells are matched to headings by position alone, so the header and the values below must
    // keep the same order.
    QList<QJsonArray> rows{QJsonArray{QStringLiteral("Name"), QStringLiteral("Student code"),
                                      QStringLiteral("Class"), QStringLiteral("Voting code")}};
    for (const QJsonObject& code : codes)
        rows.append(QJsonArray{
            code.value(QStringLiteral("full_name")), code.value(QStringLiteral("student_code")),
            code.value(QStringLiteral("class_name")), code.value(QStringLiteral("voting_code"))});
    return rows;
}

} // namespace velmora::app::elections
