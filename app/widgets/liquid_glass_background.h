#pragma once

#include <QWidget>

namespace velmora::app {

// The soft blue backdrop of the account pages: a diagonal gradient with three blurred circles of
// colour, the child on top. The blurred circles are rendered once per process and reused.
class LiquidGlassBackground : public QWidget {
    Q_OBJECT
public:
    explicit LiquidGlassBackground(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
};

} // namespace velmora::app
