#pragma once

#include <QComboBox>

namespace velmora::app {

// A drop-down that a mouse wheel changes only while it has the keyboard focus, so scrolling a
// page over it moves the page instead of its value.
class ScrollSafeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ScrollSafeComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace velmora::app
