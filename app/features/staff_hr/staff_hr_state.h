#pragma once

#include <QDate>
#include <QJsonArray>
#include <QString>

namespace velmora::app {

// The width class of the staff HR page: narrow below 850 pixels, phone below 560.
enum class StaffHrFit { Wide, Narrow, Phone };

inline StaffHrFit staffHrFitFor(int width) {
    if (width < 560)
        return StaffHrFit::Phone;
    return width < 850 ? StaffHrFit::Narrow : StaffHrFit::Wide;
}

// What the staff HR page shows, shared by its three tabs: the lists of the last successful load,
// the day of the attendance tab and the directory filters, which the attendance tab follows too.
struct StaffHrState {
    QJsonArray staff;      // by name, Z to A
    QJsonArray leave;      // latest start first
    QJsonArray attendance; // the rows of the attendance date
    bool loading = true;
    QDate attendanceDate;
    QString search;
    QString statusFilter = QStringLiteral("all");
    StaffHrFit fit = StaffHrFit::Wide;

    bool wide() const { return fit == StaffHrFit::Wide; }
};

} // namespace velmora::app
