#include "app/core/houses/house_records.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/guarded_csv.h"
#include "app/core/routing/staff_roles.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <algorithm>

namespace velmora::app::houses {

namespace {

bool passesHouse(const QJsonObject& learner, const QString& filter) {
    if (filter == QLatin1String("all"))
        return true;
    const QJsonValue house = learner.value(QStringLiteral("house_id"));
    if (filter == QLatin1String("none"))
        return house.isNull() || house.isUndefined();
    return textOf(house) == filter;
}

bool passesClass(const QJsonObject& learner, const QString& filter) {
    return filter == QLatin1String("all") ||
           textOf(learner.value(QStringLiteral("class_id"))) == filter;
}

QJsonValue orText(const QJsonValue& value, const QString& fallback) {
    return value.isNull() || value.isUndefined() ? QJsonValue(fallback) : value;
}

} // namespace

QList<QJsonObject> houseRecords(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw PlainError(QStringLiteral("A school houses list has the wrong shape."));
    QList<QJsonObject> rows;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            throw PlainError(QStringLiteral("A school houses row has the wrong shape."));
        rows.append(item.toObject());
    }
    return rows;
}

QList<QJsonObject> filterHouseLearners(const QList<QJsonObject>& learners,
                                       const QString& classFilter, const QString& houseFilter,
                                       const QString& search) {
    const QString needle = search.trimmed().toLower();
    QList<QJsonObject> kept;
    for (const QJsonObject& learner : learners) {
        if (!passesHouse(learner, houseFilter) || !passesClass(learner, classFilter))
            continue;
        const QString haystack = (textOf(learner.value(QStringLiteral("full_name"))) + u' ' +
                                  textOf(learner.value(QStringLiteral("student_code"))))
                                     .toLower();
        if (!needle.isEmpty() && !haystack.contains(needle))
            continue;
        kept.append(learner);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return textOf(a.value(QStringLiteral("full_name"))).toLower() <
               textOf(b.value(QStringLiteral("full_name"))).toLower();
    });
    return kept;
}

QString schoolHouseCsv(const QList<QJsonObject>& learners, const QString& academicYear) {
    QList<QJsonArray> rows{QJsonArray{QStringLiteral("No."), QStringLiteral("Student code"),
                                      QStringLiteral("Name"), QStringLiteral("Gender"),
                                      QStringLiteral("Current class"), QStringLiteral("House"),
                                      QStringLiteral("Academic year")}};
    int number = 0;
    for (const QJsonObject& learner : learners)
        rows.append(QJsonArray{
            ++number, learner.value(QStringLiteral("student_code")),
            learner.value(QStringLiteral("full_name")), learner.value(QStringLiteral("gender")),
            orText(learner.value(QStringLiteral("class_name")), QStringLiteral("Not enrolled")),
            orText(learner.value(QStringLiteral("house_name")), QStringLiteral("Unassigned")),
            academicYear});
    return elections::guardedCsvText(rows);
}

QString schoolHouseFileName(const QString& schoolName) {
    QString safe = schoolName.trimmed();
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    if (safe.isEmpty())
        return QStringLiteral("School_Houses.csv");
    return safe + QStringLiteral("_School_Houses.csv");
}

bool canUseSchoolHouses(const QString& role) {
    return staff_roles::isSchoolAdmin(role);
}

} // namespace velmora::app::houses
