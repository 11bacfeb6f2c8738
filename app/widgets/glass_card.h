#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QWidget>

class QPainter;
#include <functional>
#include <optional>

namespace velmora::app {

struct GlassCardOptions {
    std::optional<QMargins> padding;
    std::optional<QColor> tint; // white at 52 % when absent
    bool interactive = false;
    std::function<void()> onTap;
};

// The shared frosted card: a translucent rounded panel with a light border and a soft shadow.
// The frost is a translucent fill with a light sheen instead of a blur of what lies behind, so
// scrolling never re-renders the backdrop.
// The shadow is drawn inside the widget, in a fixed margin around the card.
class GlassCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 22;
    static QMargins shadowMargins() { return {8, 2, 8, 14}; }

    explicit GlassCard(QWidget* child, GlassCardOptions options = {}, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    QColor tint() const { return m_tint; }
    bool isInteractive() const { return m_options.interactive; }
    // Whether a hover or press highlight is drawn right now.
    bool inkVisible() const { return m_hovered || m_pressed; }

protected:
    // Places child as the content when the constructor was given none.
    void setChild(QWidget* child);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF cardRect() const;
    // Draws the card without its content: shadow, panel, sheen, ink and border.
    void drawLook(QPainter& painter);

    QWidget* m_child;
    GlassCardOptions m_options;
    QColor m_tint;
    QImage m_shadow;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace velmora::app
