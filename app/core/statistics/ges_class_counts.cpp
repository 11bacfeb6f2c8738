/*
 * Turns the class, enrolment and learner rows of a year into head counts per class, split by
 * gender and age. buildGesClassCounts first indexes the learners by id, then opens a count for
 * each class of a counted level, then lets the enrolments add learners to those counts, with
 * gesGenderOf and gesAgeOn reading the learner's row. That order matters: an enrolment is passed
 * over unless its class and its learner are already indexed. Sorting comes last, because until
 * then a class is found by its position in the list.
 */
#include "app/core/statistics/ges_class_counts.h"

#include "app/core/common/row_values.h"
#include "platform/base/errors.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace velmora::app::statistics {

namespace {

// The class level's whole part; nothing when it is missing. A level that is no number fails.
std::optional<int> levelOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    double level = 0;
    if (value.isDouble()) {
        level = value.toDouble();
    } else {
        bool ok = false;
        // Text such as " 8 " reads as 8. Empty text, "inf" or a boolean ends in the error below.
        level = value.isString() ? value.toString().trimmed().toDouble(&ok) : 0;
        if (!ok || !std::isfinite(level))
            throw PlainError(QStringLiteral("A class level is not a number."));
    }
    // Bounds the value before the cast, which is undefined for a double that does not fit an int.
    // Such a level counts as missing; 7.9 becomes 7.
    if (!std::isfinite(level) || std::abs(level) > 1000)
        return std::nullopt;
    return static_cast<int>(std::trunc(level));
}

QDate dateOf(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    // Text not accepted as a plain date is tried as a date-time. Its date is taken as written,
    // with no change of time zone.
    return QDateTime::fromString(text, Qt::ISODate).date();
}

void countAge(GesClassCount& count, int age, GesGender gender) {
    auto entry = std::find_if(count.ages.begin(), count.ages.end(),
                              [age](const GesAgeCounts& ages) { return ages.age == age; });
    // insert may move the list's storage, so the search result is replaced by the iterator it
    // returns.
    if (entry == count.ages.end())
        entry = count.ages.insert(count.ages.end(), GesAgeCounts{age, {}});
    ++entry->byGender[static_cast<std::size_t>(gender)];
}

} // namespace

int GesClassCount::ageCount(int age, int gender) const {
    // The code indexes a three-element array below, so anything outside 0 to 2 must stop here.
    if (gender < 0 || gender > 2)
        return 0;
    for (const GesAgeCounts& entry : ages) {
        if (entry.age == age)
            return entry.byGender[static_cast<std::size_t>(gender)];
    }
    return 0;
}

int GesClassCount::ageRange(int gender) const {
    return ageCount(12, gender) + ageCount(13, gender) + ageCount(14, gender);
}

GesGender gesGenderOf(const QJsonValue& gender) {
    const QString code = textOf(gender).trimmed().toLower();
    if (code == QLatin1String("male") || code == QLatin1String("m") || code == QLatin1String("boy"))
        return boy;
    if (code == QLatin1String("female") || code == QLatin1String("f") ||
        code == QLatin1String("girl"))
        return girl;
    return unspecified;
}

std::optional<int> gesAgeOn(const QJsonValue& birthDate, QDate reference) {
    if (!birthDate.isString() || !reference.isValid())
        return std::nullopt;
    const QDate born = dateOf(birthDate.toString().trimmed());
    if (!born.isValid() || born > reference)
        return std::nullopt;
    // The difference in years is one too high until the birthday has come. Born 2014-09-15, a
    // learner is 12 - 1 = 11 on 2026-09-01 and 12 on 2026-09-15.
    int age = reference.year() - born.year();
    if (reference.month() < born.month() ||
        (reference.month() == born.month() && reference.day() < born.day()))
        --age;
    return age;
}

QList<GesClassCount> buildGesClassCounts(QDate reference, const QJsonArray& classes,
                                         const QJsonArray& enrolments, const QJsonArray& students) {
    QHash<QString, QJsonObject> learners;
    for (const QJsonValue& value : students) {
        const QJsonObject row = value.toObject();
        const QString id = textOf(row.value(QStringLiteral("id")));
        // When two rows share an id, the later one replaces the earlier.
        if (!id.isEmpty())
            learners.insert(id, row);
    }

    QList<GesClassCount> counts;
    QHash<QString, qsizetype> countOfClass;
    for (const QJsonValue& value : classes) {
        const QJsonObject row = value.toObject();
        const std::optional<int> level = levelOf(row.value(QStringLiteral("level")));
        const QString id = textOf(row.value(QStringLiteral("id")));
        // For a repeated class id the first usable row wins. The level was read before this test,
        // so a level that is no number fails even for a class without an id.
        if (!level || id.isEmpty() || *level < 2 || *level > 9 || countOfClass.contains(id))
            continue;
        GesClassCount count;
        count.level = *level;
        count.name = textOf(row.value(QStringLiteral("name")));
        if (count.name.isEmpty())
            count.name = QStringLiteral("Basic %1").arg(*level);
        // Stores the position the count is about to take; a pointer would dangle when the list
        // grows.
        countOfClass.insert(id, counts.size());
        counts.append(count);
    }

    QSet<QString> counted;
    for (const QJsonValue& value : enrolments) {
        const QJsonObject row = value.toObject();
        const QString classId = textOf(row.value(QStringLiteral("class_id")));
        const QString studentId = textOf(row.value(QStringLiteral("student_id")));
        if (classId.isEmpty() || studentId.isEmpty() || !countOfClass.contains(classId))
            continue;
        const auto learner = learners.constFind(studentId);
        if (learner == learners.constEnd())
            continue;
        const QJsonValue status = learner->value(QStringLiteral("status"));
        const QString state = status.isNull() || status.isUndefined() ? QStringLiteral("active")
                                                                      : textOf(status).toLower();
        if (state != QLatin1String("active"))
            continue;
        const QString pair = classId + QLatin1Char('/') + studentId;
        if (counted.contains(pair))
            continue;
        // Marked only after the learner has passed every test above.
        counted.insert(pair);

        GesClassCount& count = counts[countOfClass.value(classId)];
        const GesGender gender = gesGenderOf(learner->value(QStringLiteral("gender")));
        if (gender == boy)
            ++count.boys;
        else if (gender == girl)
            ++count.girls;
        else
            ++count.unspecified;
        const std::optional<int> age =
            gesAgeOn(learner->value(QStringLiteral("date_of_birth")), reference);
        // A birth date after the reference date also ends up among the missing ones.
        if (age)
            countAge(count, *age, gender);
        else
            ++count.missingBirthDates;
    }

    // Stable, so classes of the same level keep the order of their rows.
    std::stable_sort(
        counts.begin(), counts.end(),
        [](const GesClassCount& a, const GesClassCount& b) { return a.level < b.level; });
    return counts;
}

} // namespace velmora::app::statistics
