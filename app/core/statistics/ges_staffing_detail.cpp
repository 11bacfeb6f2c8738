/*
 * Turns loosely typed JSON rows into a staffing record whose optional fields hold either non-blank
 * text or nothing, so later code can test for presence alone. A record is put together from three
 * sources: the staff row gives the identity, the classification row the GES fields and the
 * embedded profile the qualification. The two shapes a profile can arrive in are handled in
 * staffProfileOf, which both fromRow and isInactiveStaff go through.
 */
#include "app/core/statistics/ges_staffing_detail.h"

#include "app/core/common/row_values.h"

#include <QJsonArray>

namespace velmora::app::statistics {

std::optional<QString> GesStaffingDetail::clean(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    QString text;
    // Booleans are spelled out before the blank test, so a stored false counts as the text "false"
    // and not as a missing value.
    if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

GesStaffingDetail GesStaffingDetail::fromRow(const QJsonObject& staffRow,
                                             const std::optional<QJsonObject>& details) {
    // Absent rows are replaced by empty objects. Each lookup in them gives an undefined value,
    // which clean turns into an absent field, so no separate branch is needed for staff without a
    // profile or classification.
    const QJsonObject profile = staffProfileOf(staffRow).value_or(QJsonObject());
    const QJsonObject classification = details.value_or(QJsonObject());
    GesStaffingDetail detail;
    detail.id = textOf(staffRow.value(QStringLiteral("id")));
    detail.fullName = clean(staffRow.value(QStringLiteral("full_name")))
                          .value_or(QStringLiteral("Unnamed staff"));
    detail.role = clean(staffRow.value(QStringLiteral("role"))).value_or(QStringLiteral("unknown"));
    detail.gender = clean(classification.value(QStringLiteral("gender")));
    detail.teacherTrainingStatus =
        clean(classification.value(QStringLiteral("teacher_training_status")));
    detail.reportingLevel = clean(classification.value(QStringLiteral("reporting_level")));
    detail.qualification = clean(profile.value(QStringLiteral("qualification")));
    return detail;
}

bool GesStaffingDetail::isReady() const {
    // Presence is enough here; the texts are not compared with the allowed lists.
    return gender && reportingLevel && teacherTrainingStatus && qualification;
}

std::optional<QJsonObject> staffProfileOf(const QJsonObject& staffRow) {
    const QJsonValue profile = staffRow.value(QStringLiteral("staff_profiles"));
    if (profile.isObject())
        return profile.toObject();
    if (profile.isArray()) {
        const QJsonArray list = profile.toArray();
        // Only the first element is looked at, so a list that starts with null gives nothing even
        // if an object follows.
        if (!list.isEmpty() && list.first().isObject())
            return list.first().toObject();
    }
    return std::nullopt;
}

bool isInactiveStaff(const QJsonObject& staffRow) {
    const std::optional<QJsonObject> profile = staffProfileOf(staffRow);
    if (!profile)
        return false;
    return textOf(profile->value(QStringLiteral("status"))).trimmed().toLower() ==
           QLatin1String("inactive");
}

} // namespace velmora::app::statistics
