/*
 * Turns the house snapshot's JSON into learner rows, then sorts, filters, counts and exports them.
 * houseRecords checks the shape of a list and unpacks it. HouseLearners sorts such rows and
 * prepares their search texts once in its constructor, so filtered is a single pass over rows
 * already in order. The search texts are looked up by position, so m_texts must be built from
 * m_sorted in its final order. The export numbers the rows it is given in the order they come.
 */
#include "app/core/houses/house_records.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/guarded_csv.h"
#include "app/core/routing/staff_roles.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <algorithm>

namespace velmora::app::houses {

namespace {

// A missing house_id and a JSON null both pass "none"; an empty string does not, and is compared
// like an id.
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

// An empty string is passed through as it stands: a class_name of "" stays blank in the export and
// does not become "Not enrolled".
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
        // One bad item rejects the whole list, so a caller gets all the rows or an error, not a
        // part of them.
        if (!item.isObject())
            throw PlainError(QStringLiteral("A school houses row has the wrong shape."));
        rows.append(item.toObject());
    }
    return rows;
}

HouseLearners::HouseLearners(QList<QJsonObject> learners)
    : m_sorted(std::move(learners)) {
    // Sorted once: a filter keeps the order of the learners it keeps.
    QList<std::pair<QString, QJsonObject>> named;
    named.reserve(m_sorted.size());
    // The lower-cased name is worked out before the pair takes the learner over. From here until
    // the refill below, m_sorted holds only moved-from objects.
    for (QJsonObject& learner : m_sorted)
        named.append(
            {textOf(learner.value(QStringLiteral("full_name"))).toLower(), std::move(learner)});
    // Stable, so learners whose lower-cased names are equal, such as "Ama" and "AMA", stay in the
    // order they arrived.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_sorted.clear();
    for (auto& [name, learner] : named)
        m_sorted.append(std::move(learner));
    // Must follow the refill: text 0 has to belong to the learner who is now first.
    m_texts = SearchTexts(m_sorted, [](const QJsonObject& learner) {
        return textOf(learner.value(QStringLiteral("full_name"))) + u' ' +
               textOf(learner.value(QStringLiteral("student_code")));
    });
    const QString none = QStringLiteral("none");
    // Counts with the same test as the "none" filter, so the figure agrees with the rows that
    // filter lets through.
    m_unassigned =
        std::count_if(m_sorted.begin(), m_sorted.end(),
                      [&none](const QJsonObject& learner) { return passesHouse(learner, none); });
}

QList<QJsonObject> HouseLearners::filtered(const QString& classFilter, const QString& houseFilter,
                                           const QString& search) const {
    const QString needle = SearchTexts::wanted(search);
    QList<QJsonObject> kept;
    for (qsizetype index = 0; index < m_sorted.size(); ++index) {
        const QJsonObject& learner = m_sorted.at(index);
        if (passesHouse(learner, houseFilter) && passesClass(learner, classFilter) &&
            m_texts.holds(index, needle))
            kept.append(learner);
    }
    return kept;
}

// Copies, sorts and indexes the whole list on each call; for repeated filtering of the same
// learners, keep a HouseLearners instead.
QList<QJsonObject> filterHouseLearners(const QList<QJsonObject>& learners,
                                       const QString& classFilter, const QString& houseFilter,
                                       const QString& search) {
    return HouseLearners(learners).filtered(classFilter, houseFilter, search);
}

QString schoolHouseCsv(const QList<QJsonObject>& learners, const QString& academicYear) {
    QList<QJsonArray> rows{QJsonArray{QStringLiteral("No."), QStringLiteral("Student code"),
                                      QStringLiteral("Name"), QStringLiteral("Gender"),
                                      QStringLiteral("Current class"), QStringLiteral("House"),
                                      QStringLiteral("Academic year")}};
    // Raised before use, so the first learner is 1 and a filtered list is numbered without gaps.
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
    // Works on single UTF-16 units, one for one: "St. Mary's" becomes "St__Mary_s". A character
    // stored as two units becomes two underscores.
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    // Trimming came first, so a name made only of blanks ends here too.
    if (safe.isEmpty())
        return QStringLiteral("School_Houses.csv");
    return safe + QStringLiteral("_School_Houses.csv");
}

bool canUseSchoolHouses(const QString& role) {
    return staff_roles::isSchoolAdmin(role);
}

} // namespace velmora::app::houses
