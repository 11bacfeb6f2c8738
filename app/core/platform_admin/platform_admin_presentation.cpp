/*
 * Turns the JSON values of school rows and audit records into the words, counts, dates and lists
 * shown to a platform operator. Blank keys, unreadable counts and unreadable times get a fixed
 * fallback. Filtering combines the access test with a search in lower-cased text and keeps the
 * input order. The functions share no changing state, so they can be called in any order.
 */
#include "app/core/platform_admin/platform_admin_presentation.h"

#include "app/core/common/row_values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace velmora::app::platform_admin {

QString label(const QJsonValue& value) {
    const QString key = textOf(value).trimmed();
    if (key.isEmpty())
        return QStringLiteral("Not configured");
    // The match is exact once outer spaces are gone, so "Active" with a capital is not found here
    // and is returned as it stands.
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("active"), QStringLiteral("Active")},
        {QStringLiteral("suspended"), QStringLiteral("Suspended")},
        {QStringLiteral("school_admin"), QStringLiteral("School administrator")},
        {QStringLiteral("teacher"), QStringLiteral("Teacher")},
        {QStringLiteral("class_teacher"), QStringLiteral("Class teacher")},
    };
    for (const auto& [code, words] : known) {
        if (key == code)
            return words;
    }
    // The key is copied because replace changes the string in place. Case is kept: "head_of_unit"
    // becomes "head of unit".
    return QString(key).replace(u'_', u' ');
}

qint64 countOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The round trip through an integer detects fractions: 7.0 gives 7, while 7.5 is cut to 7,
        // no longer matches and gives 0.
        return number == double(qint64(number)) ? qint64(number) : 0;
    }
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow. A 19-digit
    // text, "+5" and "1,200" all give 0, as does a value that is not text.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString text = value.toString().trimmed();
    return whole.match(text).hasMatch() ? text.toLongLong() : 0;
}

bool isSuspended(const QJsonObject& school) {
    return school.value(QStringLiteral("platform_status")) ==
           QJsonValue(QStringLiteral("suspended"));
}

QString schoolSearchText(const QJsonObject& school) {
    QStringList parts;
    for (const char* field :
         {"school_name", "school_code", "region", "district", "platform_status"})
        parts.append(textOf(school.value(QLatin1String(field))));
    // The fields are joined in the order listed, so a query can match across the end of one and
    // the start of the next, such as region followed by district.
    return parts.join(u' ').toLower();
}

bool passesAccess(const QJsonObject& school, const QString& access) {
    return access == QLatin1String("all") ||
           school.value(QStringLiteral("platform_status")) == QJsonValue(access);
}

QList<QJsonObject> filteredSchools(const QJsonArray& schools, const QString& query,
                                   const QString& access) {
    // An empty query is contained in every text, so only the access filter then decides.
    const QString wanted = query.trimmed().toLower();
    QList<QJsonObject> kept;
    for (const QJsonValue& value : schools) {
        const QJsonObject school = value.toObject();
        if (passesAccess(school, access) && schoolSearchText(school).contains(wanted))
            kept.append(school);
    }
    return kept;
}

QString schoolPlace(const QJsonObject& school) {
    return joinPresent({textOf(school.value(QStringLiteral("school_code"))),
                        textOf(school.value(QStringLiteral("district"))),
                        textOf(school.value(QStringLiteral("region")))},
                       QStringLiteral(" • "));
}

QList<QJsonObject> recordsOf(const QJsonValue& value) {
    QList<QJsonObject> records;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isObject())
            records.append(element.toObject());
    }
    return records;
}

QString auditTime(const QJsonValue& value) {
    const QString text = textOf(value);
    // Ten characters are read as a plain date such as "2026-03-05". It carries no time zone, so it
    // is shown without conversion and the day cannot shift.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        return day.isValid() ? QLocale().toString(day, QStringLiteral("d MMM yyyy"))
                             : QStringLiteral("—");
    }
    // An instant is converted to local time before formatting: "2026-03-05T14:07:00Z" reads 15:07
    // where the clock is one hour ahead of UTC. Missing text also lands here and gives the dash.
    const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        return QStringLiteral("—");
    return QLocale().toString(instant.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

QString detailValue(const QJsonValue& value) {
    const QString text = textOf(value).trimmed();
    // The trimmed copy only tests for blankness; the value is returned with its outer spaces.
    return text.isEmpty() ? QStringLiteral("—") : textOf(value);
}

} // namespace velmora::app::platform_admin
