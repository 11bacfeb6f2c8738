#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace velmora::app::statistics {

// The gender codes of the enrolment return.
enum GesGender { boy = 0, girl = 1, unspecified = 2 };

// The learners of one age in one class, by gender code.
struct GesAgeCounts {
    int age = 0;
    std::array<int, 3> byGender{};
};

// The enrolment counts of one class (Basic 2 to Basic 9). Every counted learner adds one to
// exactly one of boys, girls or unspecified, and to missingBirthDates or exactly one age.
struct GesClassCount {
    int level = 0;
    QString name;
    int boys = 0;
    int girls = 0;
    int unspecified = 0;
    int missingBirthDates = 0;
    QList<GesAgeCounts> ages; // in the order each age was first met

    int total() const { return boys + girls + unspecified; }
    // The learners of that age and gender code; 0 when nobody has the age.
    int ageCount(int age, int gender) const;
    // The learners of that gender code aged 12, 13 or 14.
    int ageRange(int gender) const;
};

// "male", "m", "boy" give a boy; "female", "f", "girl" a girl (trimmed, any letter case);
// anything else, missing included, is unspecified.
GesGender gesGenderOf(const QJsonValue& gender);

// The age in whole years on the reference date of a learner born on birthDate (an ISO date or
// date-time); nothing when the value is missing, does not parse or lies after the reference date.
// A birthday on the reference date counts the new age.
std::optional<int> gesAgeOn(const QJsonValue& birthDate, QDate reference);

// The counts of the classes of levels 2 to 9, sorted by level, from the class, enrolment and
// learner rows of one academic year. Only active learners count (a missing status is active),
// each pair of class and learner once. A class level that is no number fails with a PlainError.
QList<GesClassCount> buildGesClassCounts(QDate reference, const QJsonArray& classes,
                                         const QJsonArray& enrolments, const QJsonArray& students);

} // namespace velmora::app::statistics
