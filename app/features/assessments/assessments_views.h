#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

// The parts of the assessment periods page that only draw.
namespace velmora::app::assessments_views {

// One count card: an icon, a small label and the number in large figures.
QWidget* countCard(const QString& label, int value, const QString& iconName);
// The card that explains how the national curriculum divides Basic 2 to 9.
QWidget* curriculumCard();

// What a period card's buttons do.
struct PeriodActions {
    std::function<void()> blueprint;
    std::function<void()> marks;
    std::function<void()> results;
};
// A period: subject and class, status, term, year and key phase, its chips and its three buttons
// (beside the details from 720 pixels, else below them).
QWidget* periodCard(const QJsonObject& period, PeriodActions actions);

} // namespace velmora::app::assessments_views
