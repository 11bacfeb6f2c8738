// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app::before {

// What the controls of an election's section do; the page runs each as one of its operations.
struct ElectionControls {
    std::function<void()> refreshRegister;
    std::function<void()> issueCodes;
    std::function<void(QString action)> setState; // "open" or "close"
    std::function<void()> preparePhone;
    std::function<void()> printResults;
    std::function<void(QJsonObject position)> addCandidate;
    std::function<void(QJsonObject position, QJsonObject candidate)> editCandidate;
    std::function<void(QJsonObject position, QJsonObject candidate)> removeCandidate;
    std::function<void(QString studentId)> replaceCode;
};

// The selected election as the elections page shows it: its status and counts, the actions of
// its status, one card per position with its candidates (and, once closed, votes and outcome),
// the voter register and the recent administration history. Changing controls are enabled only
// when not busy and canWrite; printing only needs not busy.
QWidget* electionSection(const QJsonObject& detail, bool busy, bool canWrite,
                         const ElectionControls& controls);

} // namespace velmora::app::before
