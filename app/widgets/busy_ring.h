#pragma once

#include "app/theme/styles.h"

#include <QWidget>

class QTimer;

namespace velmora::app {

// A small spinning ring, 20 pixels across, that stands where a control is while its work runs (a
// busy button's label, "Mark all read"). It turns only while shown.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(QWidget* parent = nullptr, theme::Tone tone = theme::Tone::Accent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    theme::Tone m_tone;
    QTimer* m_turn;
    int m_angle = 0;
};

} // namespace velmora::app
