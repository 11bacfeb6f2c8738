#pragma once

#include <QObject>

class QApplication;

namespace velmora::app {

// Tab and the plain scroll areas of the application's windows (a form or a grid that scrolls in a
// dialog; the kit's KeptScrollArea keeps a rule of its own): one that holds a control Tab reaches
// is no stop of its own, and Tab goes from the control before it to its controls, each brought
// into view by the area, wherever Tab came from; one that holds none is a stop for its keys to
// scroll it, and shows the theme's focus ring while it has the focus. Without the rule, Tab stopped
// on the area itself, which showed nothing. The area's focus policy follows its content as it is
// put in or drawn anew.
class ScrollAreaStops : public QObject {
    Q_OBJECT
public:
    // Installs the rule for the whole application; installing it again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace velmora::app
