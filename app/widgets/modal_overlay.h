#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QVBoxLayout;

namespace velmora::app {

// A widget that covers the page the way a dialog or sheet does (a drawer, for example) carries
// this property as true, so that nothing is offered on top of it.
inline constexpr char coversPageProperty[] = "coversPage";

// A modal layer over the whole window: a dimmed barrier and one panel, centred or at the bottom.
// It is drawn inside the window it covers (a child that follows the window's size), not as a
// window of its own, so it looks the same on every desktop, with or without a compositor. While
// it shows, the keyboard stays inside it. A click on the barrier (or Escape) closes it like
// "Cancel" unless it is non-dismissible. Enter presses the default button, except on a drop-down.
// Without a parent it is an ordinary dialog window.
//
// A Return (or Enter) that arrives while the layer opens is the hand that pressed before it, not an
// answer to what the user has not seen yet: for the keyboard's input interval after it shows, and
// until the user first presses another key or the mouse in it, the layer takes no Return, nor the
// repeats of a Return held down from before it opened.
class ModalOverlay : public QDialog {
    Q_OBJECT
public:
    enum class Placement { Centre, Bottom };

    ModalOverlay(QWidget* parent, Placement placement);

    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }
    void setPanelMaxWidth(int width);

    QWidget* panel() const { return m_panel; }
    QVBoxLayout* panelLayout() const { return m_panelLayout; }
    // The height the window leaves part, one of the panel's parts, once every other part shown
    // has the height it needs at the panel's width; -1 when it is no part of the panel.
    int roomLeftFor(const QWidget* part) const;

    // Whether this layer was opened from area: from a widget inside it, or from another layer
    // that was.
    bool openedFrom(const QWidget* area) const;
    // Closes every layer opened from area, the topmost first, as if cancelled, also one whose save
    // still runs: what they belong to is going away (the workspace a suspension replaces).
    static void closeAllOpenedFrom(QWidget* area);

    // Whether the layer still opens: a Return now does nothing in it.
    bool isOpening() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The second press of a double click whose first press opened this layer is no click
    // outside it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Whether event is a key or a press the opening layer takes as the user's: a Return while it
    // opens is not, and another key or a press inside it ends the opening.
    bool takenWhileOpening(QObject* watched, QEvent* event);
    void coverWindow();
    // The panel keeps its margins at every width: a part asking for more width than the panel
    // has inside them (a form of a fixed or least width) is given what there is.
    void fitPartsTo(int room);

    Placement m_placement;
    bool m_dismissible = true;
    QWidget* m_panel;
    QVBoxLayout* m_panelLayout;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_opener; // the widget it was opened from
    QElapsedTimer m_shown;
    // Where it stands among the layers by when it last showed: a later one lies above.
    quint64 m_order = 0;
    bool m_opening = false;
    // Whether a Return pressed inside the layer is held down: its repeats are the user's.
    bool m_returnPressedHere = false;
};

} // namespace velmora::app
