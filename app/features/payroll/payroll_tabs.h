#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velmora::app {
class LongList;
}

namespace velmora::app::payroll_tabs {

// What the payroll page holds, as its tabs draw it.
struct State {
    QJsonArray staff;
    QJsonArray compensation;
    QJsonArray runs;
    QJsonArray entries; // of the selected run
    std::optional<QString> selectedRun;
    bool entriesLoading = false;
    bool busy = false; // a run action is running: every run button is off
};

struct Actions {
    std::function<void(QJsonObject staff)> manage;
    std::function<void()> generateSelected;
    // A run's move: "generate", "approve", "void", "paid" or "reopen".
    std::function<void(QString runId, QString move)> move;
    std::function<void(QString runId)> select;
    std::function<void(QJsonObject entry)> editDeductions;
    std::function<void(QJsonObject entry)> printPayslip;
};

// The selected run when it is in the list.
std::optional<QJsonObject> selectedRun(const State& state);

// The staff and the payslips are drawn into a list the page keeps across draws (only the rows in
// sight are built, and a row drawn again the same is kept).
QWidget* compensation(const State& state, const Actions& actions, LongList* staff);
QWidget* runs(const State& state, const Actions& actions);
QWidget* payslips(const State& state, const Actions& actions, LongList* entries);

} // namespace velmora::app::payroll_tabs
