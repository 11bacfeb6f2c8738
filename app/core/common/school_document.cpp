/*
 * Turns raw row values into the strings the printed documents show, and builds their letterhead.
 * Amounts and dates fail differently: an unreadable amount throws and so stops the document, while
 * an unreadable date is printed as it stands. Each reader accepts a missing value.
 */
#include "app/core/common/school_document.h"

#include "app/core/common/row_values.h"

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

namespace velmora::app::school_document {

using documents::TextStyle;

QString text(const QJsonValue& value) {
    const QString trimmed = textOf(value).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

Money money(const QJsonValue& value) {
    // A text is refused even when it spells a number: "12.50" throws, while 12.5 is read and null
    // or a missing key goes on to Money::fromJson.
    const bool readable = value.isNull() || value.isUndefined() || value.isDouble();
    const std::optional<Money> amount = readable ? Money::fromJson(value) : std::nullopt;
    if (!amount)
        throw std::invalid_argument("an amount of the document is not a number");
    return *amount;
}

QString amount(const QJsonValue& value) {
    return money(value).format();
}

QString date(const QJsonValue& value) {
    const QString trimmed = textOf(value).trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return QStringLiteral("-");
    const QLocale english(QLocale::English);
    const QString pattern = QStringLiteral("dd MMM yyyy");
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    // An instant also starts with a day, so only a text of exactly 10 characters counts as a plain
    // date. "2024-03-05" gives "05 Mar 2024"; "2024-03-05T23:30:00Z" has 20 characters, is read
    // below as an instant, and gives "06 Mar 2024" two hours ahead of UTC.
    if (day.isValid() && trimmed.size() == 10)
        return english.toString(day, pattern);
    const QDateTime instant = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (instant.isValid())
        return english.toString(instant.toLocalTime().date(), pattern);
    return trimmed;
}

documents::PdfDocument::LetterheadBlock letterhead(const QJsonObject& school, const QImage& logo,
                                                   qreal slotPoints, qreal namePoints,
                                                   const QString& missingName) {
    const auto centred = [](qreal points, bool bold) {
        TextStyle style{points, bold};
        style.alignment = Qt::AlignHCenter;
        return style;
    };
    const QString name = textOf(school.value(QStringLiteral("name"))).trimmed();
    TextStyle nameStyle = centred(namePoints, true);
    // Spacing and sizes are in millimetres, so pt(3) is about 1.06 mm; font sizes stay in points.
    nameStyle.spaceAboveMm = pt(3);
    QList<documents::PdfDocument::TextBlock> lines{
        {QStringLiteral("GHANA EDUCATION SERVICE"), centred(8, true)},
        {name.isEmpty() ? missingName : name.toUpper(), nameStyle},
    };
    for (const char* key : {"address", "email"}) {
        const QString line = textOf(school.value(QLatin1String(key))).trimmed();
        if (!line.isEmpty())
            lines.append({line, centred(7.5, false)});
    }
    return {logo, QSizeF(pt(56), pt(56)), pt(slotPoints), lines};
}

} // namespace velmora::app::school_document
