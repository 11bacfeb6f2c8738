#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace velmora::app {

// The question asked when a period opens with a device draft: restore it or discard it. A click
// outside answers nothing, and the draft stays for the next time; Enter and Escape restore it,
// never discard it.
class MarksRestoreDialog {
public:
    enum class Answer { None, Discard, Restore };

    MarksRestoreDialog() = delete;
    static QCoro::Task<Answer> ask(QWidget* parent);
};

} // namespace velmora::app
