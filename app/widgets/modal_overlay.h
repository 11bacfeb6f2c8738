#pragma once

#include <QDialog>

class QVBoxLayout;

namespace velmora::app {

// A modal layer over the whole window: a dimmed barrier and one panel, centred or at the bottom.
// A click on the barrier (or Escape) closes it like "Cancel" unless it is non-dismissible.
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

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void coverWindow();

    Placement m_placement;
    bool m_dismissible = true;
    QWidget* m_panel;
    QVBoxLayout* m_panelLayout;
};

} // namespace velmora::app
