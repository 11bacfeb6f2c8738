#pragma once

#include "app/theme/styles.h"

#include <QLabel>

namespace velmora::app {

// A short status in a rounded outline: the text and the outline in the tone's colour, the outline
// fainter.
class StatusPill : public QLabel {
    Q_OBJECT
public:
    StatusPill(const QString& text, theme::Tone tone, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    theme::Tone m_tone;
};

} // namespace velmora::app
