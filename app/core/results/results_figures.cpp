/*
 * Turns the JSON rows and replies of the results page into display texts and small decisions,
 * keeping no state between calls. Lenient readers at the top answer a missing field with an empty
 * name, no number or 0, and the public functions build on them, so an incomplete row still gives
 * text. Averages are rounded to one decimal, while valueText keeps a number's own precision.
 */
#include "app/core/results/results_figures.h"

#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmora::app::results::results_figures {

namespace {

QString nameOf(const QJsonObject& row, const QString& embedded) {
    return row.value(embedded).toObject().value(QStringLiteral("name")).toString();
}

// A number as the backend sends it, or a text holding one; none for anything else.
std::optional<double> numberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

QString average(const QJsonArray& rows, const QString& column) {
    double sum = 0;
    int count = 0;
    for (const QJsonValue& row : rows) {
        // Tests whether a number is present, not whether it is non-zero, so a score of 0 counts.
        // Rows without one stay out of both sum and count: 10, "15" and null average to 25 / 2 =
        // 12.5.
        if (const std::optional<double> value = numberOf(row.toObject().value(column))) {
            sum += *value;
            ++count;
        }
    }
    return QString::number(count > 0 ? sum / count : 0.0, 'f', 1);
}

// A count in a reply as a whole number; a missing one is 0.
qint64 wholeNumber(const QJsonObject& reply, const QString& key) {
    const QJsonValue value = reply.value(key);
    // Unlike numberOf, a count sent as text is 0 here, and a fraction is cut off, so 3.9 gives 3.
    return value.isDouble() ? qint64(value.toDouble()) : 0;
}

} // namespace

QString periodLabel(const QJsonObject& period) {
    return nameOf(period, QStringLiteral("classes")) + QStringLiteral(" · ") +
           nameOf(period, QStringLiteral("subjects")) + QStringLiteral(" · ") +
           nameOf(period, QStringLiteral("terms"));
}

QString valueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return QStringLiteral("—");
    // Whole numbers go out as integers because the 'g' format below may switch to an exponent,
    // writing 1000000 as 1e+06.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

bool isComplete(const QJsonObject& row) {
    const QString status = row.value(QStringLiteral("status")).toString();
    return status == QLatin1String("calculated") || status == QLatin1String("approved");
}

Summary summarise(const QJsonArray& rows) {
    Summary summary;
    summary.learners = int(rows.size());
    for (const QJsonValue& row : rows) {
        if (isComplete(row.toObject()))
            ++summary.complete;
    }
    summary.incomplete = summary.learners - summary.complete;
    summary.averageInternal = average(rows, QStringLiteral("internal_score"));
    summary.averageExam = average(rows, QStringLiteral("exam_score"));
    return summary;
}

SmsQuestion smsQuestion(const QJsonObject& preview) {
    const qint64 eligible = wholeNumber(preview, QStringLiteral("eligible"));
    // Compared with JSON true, so a missing field, the number 1 or the text "true" leaves sending
    // off.
    const bool senderApproved = preview.value(QStringLiteral("senderIdApproved")) == true;
    const QStringList lines{
        QStringLiteral("Eligible guardians not previously notified: ") + QString::number(eligible),
        QStringLiteral("Previously notified or reserved: ") +
            QString::number(wholeNumber(preview, QStringLiteral("alreadyNotified"))),
        QStringLiteral("Estimated SMS units: ") +
            QString::number(wholeNumber(preview, QStringLiteral("estimatedSmsUnits"))),
        QString(),
        QStringLiteral(
            "Parents receive only a notification to sign into the portal, not scores. ") +
            (senderApproved
                 ? QStringLiteral("Sending is enabled, subject to gateway configuration.")
                 : QStringLiteral("Hubtel Sender ID approval is pending. Preview only."))};
    return {lines.join(QLatin1Char('\n')),
            senderApproved && eligible > 0 &&
                preview.value(QStringLiteral("withinBatchLimit")) == true};
}

QString smsSubmittedText(const QJsonObject& reply) {
    // A count absent from the reply shows as a dash, not as the 0 that smsQuestion would write.
    return QStringLiteral("SMS submissions: ") +
           valueText(reply.value(QStringLiteral("submitted"))) + QStringLiteral("; failed: ") +
           valueText(reply.value(QStringLiteral("failed"))) + QStringLiteral("; duplicates: ") +
           valueText(reply.value(QStringLiteral("duplicates"))) +
           QStringLiteral(". Delivery is not confirmed.");
}

int summaryColumns(int width, qreal textScale) {
    if (width >= 760)
        return 5;
    // Reads as (narrow or large text) ? 1 : 2. At width 500 a scale of 1.25 gives 17.5 and two
    // columns, 1.3 gives 18.2 and one. From 760 on, the scale is not looked at.
    return width < 360 || 14 * textScale > 18 ? 1 : 2;
}

} // namespace velmora::app::results::results_figures
