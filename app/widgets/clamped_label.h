#pragma once

#include <QLabel>
#include <QStringList>

namespace velmora::app {

// A word-wrapped text shown on at most maxLines lines; when it needs more, the last line shown
// ends with an ellipsis. text() stays the whole text (a tooltip shows it too).
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    // The lines drawn at the label's present width.
    QStringList shownLines() const { return linesFor(contentsRect().width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;

    int m_maxLines;
};

} // namespace velmora::app
