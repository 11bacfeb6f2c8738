#pragma once

#include "app/core/common/search_texts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velmora::app::houses {

// A list of the houses snapshot as rows: null gives none; anything but a list of objects fails
// (a PlainError).
QList<QJsonObject> houseRecords(const QJsonValue& value);

// The learners of a snapshot as the page filters them: sorted by lower-cased name, with what the
// search looks in (the name, a blank and the learner code), found once when they arrive.
class HouseLearners {
public:
    HouseLearners() = default;
    explicit HouseLearners(QList<QJsonObject> learners);

    // The learners that pass the house filter ("all", "none" for no house, or a house id), the
    // class filter ("all" or a class id) and the search text (trimmed and case-blind), sorted by
    // lower-cased name.
    QList<QJsonObject> filtered(const QString& classFilter, const QString& houseFilter,
                                const QString& search) const;
    // How many of the learners are in no house.
    qsizetype unassigned() const { return m_unassigned; }

private:
    QList<QJsonObject> m_sorted;
    SearchTexts m_texts;
    qsizetype m_unassigned = 0;
};

QList<QJsonObject> filterHouseLearners(const QList<QJsonObject>& learners,
                                       const QString& classFilter, const QString& houseFilter,
                                       const QString& search);

// The house list in the guarded CSV form: a header, then one numbered row per learner, each
// with the academic year's name.
QString schoolHouseCsv(const QList<QJsonObject>& learners, const QString& academicYear);

// The export's suggested name, after the caller's school: "<School>_School_Houses.csv" with
// every character other than ASCII letters, digits, "-" and "_" made "_"; without a school
// name, "School_Houses.csv".
QString schoolHouseFileName(const QString& schoolName);

// Only school administrators are offered the houses page (the same role test as the router's).
bool canUseSchoolHouses(const QString& role);

} // namespace velmora::app::houses
