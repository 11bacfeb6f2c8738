#pragma once

#include <QWidget>

namespace velmora::app {

class ColumnGridLayout;
class ResponsiveRow;

// What the product is for, its main areas and its product information, with the patch card.
// It loads nothing and writes nothing; only the patch card keeps state.
class AboutVelmoraPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int heroStackBelow = 620;

    explicit AboutVelmoraPage(QWidget* parent = nullptr);

    // How many columns the feature grid shows at its current width, and whether the hero shows
    // its icon beside the lines.
    int featureColumns() const;
    bool heroSideBySide() const;

private:
    ColumnGridLayout* m_features = nullptr;
    ResponsiveRow* m_hero = nullptr;
};

} // namespace velmora::app
