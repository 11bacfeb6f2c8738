#pragma once

#include "app/core/fees/fees_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::app::fees_sections {

// What the rows of the fees page call back.
struct Actions {
    std::function<void(QString yearId)> chooseYear;
    std::function<QCoro::Task<void>(QString itemId)> generate;
    std::function<QCoro::Task<void>(QString itemId, bool active)> setActive;
    std::function<QCoro::Task<void>(QJsonObject payment)> reverse;
};

using Lists = fees::FeesOverview;

// How many balance rows and payments are listed; the totals count them all.
inline constexpr int listed = 40;

// The year chooser and the three totals.
QWidget* summary(const Lists& lists, const Actions& actions);
QWidget* feeItems(const Lists& lists, const Actions& actions);
QWidget* balances(const Lists& lists);
QWidget* payments(const Lists& lists, const Actions& actions);

} // namespace velmora::app::fees_sections
