#pragma once

#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace velmora::app {

// Fields that choose a value (drop-downs, spin boxes, date and time edits) change only on a
// deliberate choice. The mouse wheel never gives them the keyboard focus, and it steps a field's
// value only while the user has clicked (or tabbed) into that field; otherwise the wheel passes
// over the field to the page, which scrolls. A field that got the focus some other way (the
// first field of a window as it opens) does not take the wheel.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards every such field of the application; installing it again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    QPointer<QWidget> m_chosen; // the field the user clicked or tabbed into
};

} // namespace velmora::app
