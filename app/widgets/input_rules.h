#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class QApplication;
class QMouseEvent;
class QWidget;

namespace velmora::app {

// What the keyboard does on a button, in every window of the application: Return (or Enter) on a
// focused button or menu entry presses it, as Space does, inside a dialog or out of it; held down,
// it presses once. A check box or option keeps Return for the form around it.
//
// What a hurried hand on the mouse never does, in every window of the application:
// - the wheel never changes a value: over a drop-down, spin box, slider, date or time field, a
//   tab bar or a calendar (whose month a picker's chosen day follows) it scrolls the page or
//   dialog around it, whether the field has the focus or not, and it never gives such a field the
//   focus; values, tabs and months change by click, keys or typing;
// - the second press of a double click on a button is no press: a double click presses once;
// - a press that lands on a dialog, sheet or picker which the previous press opened, within the
//   double-click interval of that press, is no press, nor is its release: the second press of a
//   hurried double click, or a second click a few pixels off the first, meets what the first
//   opened before the user could see it, and picks, presses or dismisses nothing there;
// - a click acts where it was pressed: where the control pressed moves in the window before the
//   release (the page scrolled, a row above it grew), the release, and every move of the mouse
//   on the way, meet the control at the point of it that was pressed, as though the pointer had
//   moved with it; a release the user drags off the control still presses nothing.
class InputRules : public QObject {
    Q_OBJECT
public:
    // Installs the rules for the whole application; installing them again changes nothing.
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Presses the focused button a Return is sent to; false when the key is not that.
    static bool returnPressesButton(QObject* watched, QEvent* event);

    // Whether the press comes on the layer the previous press opened before a double click's
    // time had passed.
    bool landsOnLayerJustOpened(const QWidget* widget, const QMouseEvent* press) const;

    // When the last press came, by the clock of the input events.
    std::optional<quint64> m_lastPress;
    // Sends the control pressed the mouse's move or release as it meets the control where it
    // stood at the press; false when the control stands there still.
    bool meetWherePressed(QWidget* widget, QMouseEvent* event);

    // The layer shown since that press.
    QPointer<QWidget> m_openedByLastPress;
    bool m_releaseIsNoPress = false;
    // The control the mouse's button went down on, and where it stood in its window then.
    QPointer<QWidget> m_pressed;
    QPoint m_pressedAt;
    // When the last move or release the window system gave a window came.
    std::optional<quint64> m_throughWindow;
};

} // namespace velmora::app
