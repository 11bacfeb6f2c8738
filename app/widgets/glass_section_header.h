#pragma once

#include "app/widgets/glass_card.h"

class QBoxLayout;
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
    // Below this width of the header the trailing element stands under the texts, at the left;
    // without it, it stays beside them at every width.
    void setTrailingUnderBelow(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QBoxLayout* m_row = nullptr;
    int m_underBelow = 0;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_trailing = nullptr;
};

} // namespace velmora::app
