#pragma once

#include "app/widgets/glass_card.h"

class QLabel;

namespace velmora::app {

// A glass card with a section's title and subtitle, and an optional element at its end.
class GlassSectionHeader : public GlassCard {
    Q_OBJECT
public:
    GlassSectionHeader(const QString& title, const QString& subtitle, QWidget* trailing = nullptr,
                       QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* trailing() const { return m_trailing; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_trailing = nullptr;
};

} // namespace velmora::app
