#pragma once

#include <QObject>

class QApplication;

namespace velmora::app {

// What a hurried hand on the mouse never does, in every window of the application:
// - the wheel never changes a value: over a drop-down, spin box, slider, date or time field it
//   scrolls the page or dialog around it, whether the field has the focus or not, and it never
//   gives such a field the focus; values change by click, keys or typing;
// - the second press of a double click on a button is no press: a double click presses once.
class InputRules : public QObject {
    Q_OBJECT
public:
    // Installs the rules for the whole application; installing them again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace velmora::app
