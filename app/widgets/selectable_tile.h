#pragma once

#include <QFrame>
#include <functional>

class QVariantAnimation;

namespace velmora::app {

// A tile of a list that a click, Enter or Space picks. Selected, it is tinted in the theme's
// selection colour; the tint fades in or out over fadeMs when the selection moves.
class SelectableTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int fadeMs = 180;

    // wasSelected is how the tile stood in the list it replaces: the tint starts from there.
    SelectableTile(std::function<void()> onPick, bool selected, bool wasSelected = false,
                   QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    // How much of the selection tint shows, from 0 (none) to 1 (selected).
    qreal highlight() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onPick;
    bool m_selected;
    qreal m_highlight;
};

} // namespace velmora::app
