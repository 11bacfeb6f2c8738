/*
 * Turns the JSON learner rows of a class into checked, sorted and grouped rows for an export, and
 * reads their birth dates. prepare() comes first: it refuses bad records, filters, picks the
 * printed name and sorts; groups() then splits its result without changing the order. Birth dates
 * pass through prepare() as raw JSON and are parsed only by birthDate(), so an unreadable date
 * does not stop the preparation. Nothing a call works out about the learners is kept for the next
 * one.
 */
#include "app/core/learners/class_list_data.h"

#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace velmora::app::learners {

namespace {

// Absent gives empty text, text stays as it is, anything else is written out.
QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A JSON document holds an array or an object at its top, so the number is wrapped and the
        // brackets are cut off again: 42 becomes "[42]", then "42]", then "42".
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    default:
        return QString::fromUtf8(
            value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
}

// Case and outer spaces do not matter: " FEMALE " gives "Female". Other text and an absent value
// give "Unspecified", so the result always equals one of the filter names in prepare().
QString genderOf(const QJsonValue& value) {
    const QString gender = textOf(value).trimmed().toLower();
    if (gender == u"male")
        return QStringLiteral("Male");
    if (gender == u"female")
        return QStringLiteral("Female");
    return QStringLiteral("Unspecified");
}

} // namespace

QList<ClassListRow> ClassListData::prepare(const QJsonArray& learners, const QString& genderFilter,
                                           bool surnameFirst,
                                           const QMap<QString, QString>& displayNames) {
    static const QStringList filters{QStringLiteral("all"), QStringLiteral("Male"),
                                     QStringLiteral("Female"), QStringLiteral("Unspecified")};
    if (!filters.contains(genderFilter))
        throw FormatError(QStringLiteral("Choose a supported gender filter."));
    QList<ClassListRow> rows;
    QSet<QString> seen;
    for (const QJsonValue& value : learners) {
        const QJsonObject learner = value.toObject();
        const QString id = textOf(learner.value(QLatin1String("id")));
        // An entry that is not an object has no id and is refused here too. Ids are compared as
        // text, so 7 and "7" are duplicates. This and the name check run before the gender filter,
        // so one bad record refuses the export even if the filter would have dropped it.
        if (id.isEmpty() || seen.contains(id))
            throw FormatError(QStringLiteral("Learner records are incomplete or duplicated. "
                                             "Refresh the class before exporting."));
        seen.insert(id);
        const QString fullName = textOf(learner.value(QLatin1String("full_name"))).trimmed();
        if (fullName.isEmpty())
            throw FormatError(
                QStringLiteral("A learner has no recorded name. Correct it before exporting."));
        const QString gender = genderOf(learner.value(QLatin1String("gender")));
        if (genderFilter != u"all" && genderFilter != gender)
            continue;
        QString displayName = displayNames.value(id).trimmed();
        if (displayName.isEmpty()) {
            const bool recordedSurnameFirst =
                learner.value(QLatin1String("name_order")).toString() == u"surname_first";
            // A name recorded surname first is not turned again, or "Mensah Kofi" would print as
            // "Kofi Mensah". The class name is needed in the call because the parameter
            // surnameFirst hides the method.
            displayName = surnameFirst && !recordedSurnameFirst
                              ? ClassListData::surnameFirst(fullName)
                              : fullName;
        }
        rows.append(ClassListRow{id, textOf(learner.value(QLatin1String("student_code"))), fullName,
                                 displayName, gender,
                                 learner.value(QLatin1String("date_of_birth"))});
    }
    // Lower-casing makes "ama" and "Ama" equal, so the student code decides between them; rows
    // equal in both keep their incoming order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const ClassListRow& a, const ClassListRow& b) {
        const int byName = QString::compare(a.displayName.toLower(), b.displayName.toLower());
        if (byName != 0)
            return byName < 0;
        return QString::compare(a.studentCode, b.studentCode) < 0;
    });
    return rows;
}

QString ClassListData::surnameFirst(const QString& name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    QStringList words = trimmed.split(space, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return trimmed;
    const QString surname = words.takeLast();
    words.prepend(surname);
    return words.join(QLatin1Char(' '));
}

ClassListGroups ClassListData::groups(const QList<ClassListRow>& rows, bool separate) {
    if (!separate)
        return {{QStringLiteral("Learners"), rows}};
    ClassListGroups groups;
    const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("Girls"), QStringLiteral("Female")},
        {QStringLiteral("Boys"), QStringLiteral("Male")},
        {QStringLiteral("Unspecified"), QStringLiteral("Unspecified")}};
    for (const auto& [label, gender] : labels) {
        QList<ClassListRow> kept;
        for (const ClassListRow& row : rows) {
            if (row.gender == gender)
                kept.append(row);
        }
        // With no rows at all the separated result has no groups, which ClassListExport::excel
        // refuses.
        if (!kept.isEmpty())
            groups.append({label, kept});
    }
    return groups;
}

std::optional<QDate> ClassListData::birthDate(const QJsonValue& value) {
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "2015-03-09T00:00:00" is cut at the T to "2015-03-09" and gives three parts. The day is
    // taken as written, with no time zone conversion that could move it to a neighbouring day.
    const QStringList parts = text.section(QLatin1Char('T'), 0, 0).split(QLatin1Char('-'));
    if (parts.size() != 3)
        throw FormatError(QStringLiteral("A birth date is invalid. Correct it before exporting."));
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const int year = parts[0].toInt(&yearOk);
    const int month = parts[1].toInt(&monthOk);
    const int day = parts[2].toInt(&dayOk);
    const QDate date(year, month, day);
    if (!yearOk || !monthOk || !dayOk || !date.isValid())
        throw FormatError(QStringLiteral("A birth date is invalid."));
    return date;
}

} // namespace velmora::app::learners
