#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace velmora::app {

// Parts side by side while the row is at least breakpoint pixels wide and they fit at their
// minimum widths, else one under the other (aligned as stackedAlignment says; none fills the
// width). The row asks for no more width than its widest part, so a narrow page can stack it.
class AdaptiveRow : public QWidget {
    Q_OBJECT
public:
    enum class Growth {
        Leading, // side by side, the first part takes the spare width
        Equal,   // side by side, the parts share the width
        None,    // side by side, every part keeps its size, from the left
    };

    AdaptiveRow(QList<QWidget*> parts, int breakpoint, Growth growth = Growth::Leading,
                Qt::Alignment stackedAlignment = Qt::AlignLeft, QWidget* parent = nullptr);

    bool isSideBySide() const { return m_sideBySide; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    int partsMinimumWidth(bool sideBySide) const;

    QList<QWidget*> m_parts;
    int m_breakpoint;
    Qt::Alignment m_stackedAlignment;
    QBoxLayout* m_layout;
    bool m_sideBySide = true;
};

} // namespace velmora::app
