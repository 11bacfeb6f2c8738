#pragma once

#include <QJsonValue>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace velmora::app::reports {

// The school's look of its printed report cards: two colours and six switches that hide optional
// fields. Stored per school in `schools.report_preferences`; only the look changes, never marks,
// grades, remarks or the layout.
struct ReportCardStyle {
    QRgb primary = 0;
    QRgb accent = 0;
    bool showAttendance = true;
    bool showConduct = true;
    bool showAttitude = true;
    bool showInterest = true;
    bool showArrears = true;
    bool showPromotion = true;

    static inline const QString defaultPalette = QStringLiteral("Classic blue");

    // The five palette names, in the order the settings panel offers them.
    static QStringList paletteNames();
    // The stored preferences (an object, null or anything else); never fails. An unknown palette
    // gives the default one; a field is hidden only by exactly the boolean false.
    static ReportCardStyle fromJson(const QJsonValue& value);
};

} // namespace velmora::app::reports
