#pragma once

#include <QWidget>
#include <functional>

class QBoxLayout;

namespace velmora::app {

// Parts side by side when the row is at least threshold pixels wide, and stacked in the same
// order below it (below means strictly less). The row measures the width it is given unless it
// is told what to measure (the window, for example).
class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    ResponsiveRow(int threshold, int spacing, QWidget* parent = nullptr);

    // stretch is the part's share of the width side by side.
    void addPart(QWidget* part, int stretch = 1, Qt::Alignment alignment = {});
    bool isSideBySide() const { return m_sideBySide; }
    void setMeasure(std::function<int()> measure) { m_measure = std::move(measure); }
    // Told each time the arrangement changes (for example to use smaller headlines stacked).
    void onArrangementChanged(std::function<void(bool sideBySide)> listener);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    int m_threshold;
    QBoxLayout* m_layout;
    bool m_sideBySide = false;
    std::function<void(bool)> m_listener;
    std::function<int()> m_measure;
};

} // namespace velmora::app
