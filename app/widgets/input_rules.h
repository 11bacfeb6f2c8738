#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

class QApplication;
class QMouseEvent;
class QWidget;

namespace velmora::app {

// What a hurried hand on the mouse never does, in every window of the application:
// - the wheel never changes a value: over a drop-down, spin box, slider, date or time field it
//   scrolls the page or dialog around it, whether the field has the focus or not, and it never
//   gives such a field the focus; values change by click, keys or typing;
// - the second press of a double click on a button is no press: a double click presses once;
// - a press that lands on a dialog, sheet or picker which the previous press opened, within the
//   double-click interval of that press, is no press, nor is its release: the second press of a
//   hurried double click, or a second click a few pixels off the first, meets what the first
//   opened before the user could see it, and picks, presses or dismisses nothing there.
class InputRules : public QObject {
    Q_OBJECT
public:
    // Installs the rules for the whole application; installing them again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Whether the press comes on the layer the previous press opened before a double click's
    // time had passed.
    bool landsOnLayerJustOpened(const QWidget* widget, const QMouseEvent* press) const;

    // When the last press came, by the clock of the input events.
    std::optional<quint64> m_lastPress;
    // The layer shown since that press.
    QPointer<QWidget> m_openedByLastPress;
    bool m_releaseIsNoPress = false;
};

} // namespace velmora::app
