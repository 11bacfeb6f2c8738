#pragma once

#include <QJsonObject>
#include <functional>

class QWidget;

namespace velmora::app {

// What a year card's buttons do.
struct YearCardActions {
    std::function<void()> makeCurrent;
    std::function<void()> createMissingTerms;
    std::function<void(const QJsonObject& term)> editTerm;
};

// A bordered block for one academic year: its name with "ACTIVE" or "Set active", its terms in
// display order with their dates and "Edit dates", and what standard terms it lacks.
QWidget* academicYearCard(const QJsonObject& year, const YearCardActions& actions);

} // namespace velmora::app
