#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QWidget;

namespace velmora::app {
class KeptScrollArea;
}

// The panels of the analytics page, each drawn from the snapshot and holding nothing else.
namespace velmora::app::analytics_panels {

// A figure with one digit after the point (67.46 is "67.5", 80 is "80.0"); 0 when missing.
QString oneDecimal(const QJsonValue& value);
// A count as the value's own text; 0 when missing.
QString countText(const QJsonValue& value);

// A frosted panel around content.
QWidget* panel(QWidget* content);
// A panel holding one line of text in the tone given.
QWidget* messagePanel(const QString& text, bool error = false);

// The six metric cards, in a row that wraps.
QWidget* metrics(const QJsonObject& snapshot);
// Average approved score of the first ten subjects, scaled to the highest of all.
QWidget* subjectCard(const QJsonArray& rows);
// Approved results by grade band.
QWidget* gradeCard(const QJsonArray& rows);
// One tile per term of the year.
QWidget* trendCard(const QJsonArray& rows);
// The box that the learners' table scrolls sideways in: the page makes it once and each card puts
// its table into it, so that it keeps its place.
KeptScrollArea* learnersBox();
// The learners with the highest averages, in box, and how many are complete.
QWidget* learnersCard(const QJsonArray& rows, int completeLearners, KeptScrollArea* box);

} // namespace velmora::app::analytics_panels
