/*
 * Turns a workbook's stored number into a typed cell. numberFormatKind classifies the cell's
 * format from its code, or from its id when there is no code, and numberCell uses that kind to
 * build a date, time or plain number.
 */
#include "platform/documents/xlsx_number_format.h"

#include <QRegularExpression>
#include <cmath>

namespace velmora::documents {

static NumberFormatKind builtInKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return NumberFormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberFormatKind::Time;
    if (id == 22)
        return NumberFormatKind::DateTime;
    return NumberFormatKind::Number;
}

// The date and time letters of a format's first section, without quoted text, escaped
// characters, colours and conditions; elapsed-time brackets such as [h] count as time.
static QString dateLetters(const QString& code) {
    QString letters;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips the character after the mark as well, so the d in 0\d does not make a date.
            ++i;
        } else if (c == u';') {
            break;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inside).hasMatch())
                letters += u'h';
            // An unclosed bracket swallows the rest of the code and ends the loop.
            i = end < 0 ? code.size() : end;
        } else {
            letters += c.toLower();
        }
    }
    // These go before the letters are tested: the e in "general" or in 0.00E+00 would read as a
    // date, and the m in am/pm as a month.
    letters.remove(QStringLiteral("general"));
    letters.replace(QRegularExpression(QStringLiteral("e[+-]")), QString());
    letters.replace(QStringLiteral("am/pm"), QStringLiteral("h"));
    letters.replace(QStringLiteral("a/p"), QStringLiteral("h"));
    return letters;
}

NumberFormatKind numberFormatKind(int id, const QString& code) {
    if (code.isEmpty())
        return builtInKind(id);
    const QString letters = dateLetters(code);
    const bool hasDate = letters.contains(u'y') || letters.contains(u'd') ||
                         letters.contains(u'e') || letters.contains(u'b');
    const bool hasTime = letters.contains(u'h') || letters.contains(u's');
    if (hasDate && hasTime)
        return NumberFormatKind::DateTime;
    if (hasTime)
        return NumberFormatKind::Time;
    // An m alone means months; beside h or s it means minutes, so mm:ss has already returned Time.
    if (hasDate || letters.contains(u'm'))
        return NumberFormatKind::Date;
    return NumberFormatKind::Number;
}

XlsxCell plainNumberCell(const QString& stored, double number) {
    // Up to 18 digits always fit a qint64, and reading the text keeps digits a double would round
    // off.
    static const QRegularExpression digits(QStringLiteral("^-?\\d{1,18}$"));
    if (digits.match(stored).hasMatch())
        return XlsxCell::integer(stored.toLongLong());
    if (std::trunc(number) == number && std::fabs(number) < 1e15)
        return XlsxCell::integer(qint64(number));
    return XlsxCell::decimal(number);
}

XlsxCell numberCell(const QString& stored, double number, NumberFormatKind kind, bool date1904) {
    constexpr double lastSerial = 2958465; // 9999-12-31
    if (kind == NumberFormatKind::Number || !std::isfinite(number) || number < 0 ||
        number >= lastSerial + 1)
        return plainNumberCell(stored, number);
    qint64 days = qint64(std::floor(number));
    qint64 seconds = std::llround((number - double(days)) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at 00:00.
    // Without the carry the time would wrap to midnight of day 1.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (kind == NumberFormatKind::Time)
        return XlsxCell::time(time);
    QDate date;
    // The 1900 system counts a 29 February 1900 that never existed, so the base moves back a day
    // from serial 61: 59 is 28 February, and 60 and 61 both give 1 March.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else
        date = QDate(1899, 12, days < 61 ? 31 : 30).addDays(days);
    if (kind == NumberFormatKind::Date)
        return XlsxCell::date(date);
    return XlsxCell::dateTime(QDateTime(date, time, Qt::UTC));
}

} // namespace velmora::documents
