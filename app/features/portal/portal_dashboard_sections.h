#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;
class QTableWidget;
class QWidget;

namespace velmora::app::portal {
struct PortalSnapshot;
}

namespace velmora::app::portal_sections {

// The learner's photo, name, code and gender, with the learner and term pickers (which the
// caller connects); the photo stands above the details below 680 pixels of card width.
QWidget* learnerHeader(const portal::PortalSnapshot& snapshot, QComboBox** learnerPicker,
                       QComboBox** termPicker);
// "Average", "Subjects", "Attendance" and "Class" as far as the rights allow.
QWidget* figures(const portal::PortalSnapshot& snapshot);
// The table of approved results, made once by the page: each results card fills it with its
// rows, so that it keeps its place.
QTableWidget* resultsTable();
QWidget* resultsCard(const QJsonObject& overview, QTableWidget* table);
QWidget* attendanceCard(const QJsonObject& overview);
// The published report's details; *download is the button that saves it (none when the report
// is not published, or is published but being updated).
QWidget* reportCard(const QJsonObject& overview, QPushButton** download);
QWidget* announcementsCard(const QList<QJsonObject>& announcements);
// What stands in for the page when nothing could be read: a lock, the sentence, "Try again" and
// "Sign out" (which the caller connects).
QWidget* errorView(const QString& sentence, QPushButton** tryAgain, QPushButton** signOut);

} // namespace velmora::app::portal_sections
