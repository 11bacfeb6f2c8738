#pragma once

#include <QWidget>

namespace velmora::app {

// A side drawer over the narrow workspace: the panel slides in from the left over a dimmed
// barrier; a click on the barrier or Escape closes it. It deletes itself when closed.
class AppShellDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 288;

    // Covers host and shows panel (taken over) at its left edge.
    AppShellDrawer(QWidget* host, QWidget* panel);

    QWidget* panel() const { return m_panel; }
    // Shows panel (taken over) in place of the current one, which is deleted; the drawer stays.
    void replacePanel(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void adopt(QWidget* panel);
    void place();

    QWidget* m_panel;
};

} // namespace velmora::app
