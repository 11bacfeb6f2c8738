#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::app::statistics {

// One staff member with their GES classification and the qualification of their HR profile.
struct GesStaffingDetail {
    QString id; // the staff member's user id
    QString fullName;
    QString role;
    std::optional<QString> gender;                // "male" or "female"
    std::optional<QString> teacherTrainingStatus; // "trained", "untrained", "not_applicable"
    std::optional<QString> reportingLevel;        // "KG", "Primary", "JHS", "Non-teaching"
    std::optional<QString> qualification;         // free text

    // The value's text, trimmed; nothing for null, missing or blank.
    static std::optional<QString> clean(const QJsonValue& value);
    // A staff row (with its embedded `staff_profiles`) and its classification row, if any.
    static GesStaffingDetail fromRow(const QJsonObject& staffRow,
                                     const std::optional<QJsonObject>& details);

    // Gender, level, training and qualification are all recorded.
    bool isReady() const;
};

// The allowed values, as stored.
inline const QStringList gesGenders{QStringLiteral("male"), QStringLiteral("female")};
inline const QStringList gesTrainingStatuses{QStringLiteral("trained"), QStringLiteral("untrained"),
                                             QStringLiteral("not_applicable")};
inline const QStringList gesReportingLevels{QStringLiteral("KG"), QStringLiteral("Primary"),
                                            QStringLiteral("JHS"), QStringLiteral("Non-teaching")};

// The HR profile embedded in a staff row: the object, or the first object of a list; nothing
// otherwise.
std::optional<QJsonObject> staffProfileOf(const QJsonObject& staffRow);
// Whether a staff row's HR profile marks them inactive (the status trimmed, any letter case).
// Every other status, on leave included, and a missing profile count as current staff.
bool isInactiveStaff(const QJsonObject& staffRow);

} // namespace velmora::app::statistics
