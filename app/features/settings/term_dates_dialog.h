#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::app {

// The dates a term dialog was saved with; a date not set keeps the stored one.
struct TermDates {
    std::optional<QDate> start;
    std::optional<QDate> end;
};

// Asks for a term's start and end dates, from its stored dates, on days from 1 January 2020 to
// 1 January 2040, and saves them with save from "Save dates", the dialog open until that ends;
// true once saved.
QCoro::Task<bool> askTermDates(QWidget* parent, QJsonObject term,
                               std::function<QCoro::Task<void>(TermDates)> save);

} // namespace velmora::app
