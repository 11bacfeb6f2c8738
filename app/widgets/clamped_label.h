#pragma once

#include <QLabel>
#include <QStringList>

namespace velmora::app {

// A word-wrapped text shown on at most maxLines lines; when it needs more, the last line shown
// ends with an ellipsis. text() stays the whole text (a tooltip shows it too).
class ClampedLabel : public QLabel {
    Q_OBJECT
    // Whether the text is cut short where the label stands now: its last line ends with an
    // ellipsis the text does not have.
    Q_PROPERTY(bool cutShort READ isCutShort)
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    // The lines drawn at the label's present width.
    QStringList shownLines() const { return linesFor(contentsRect().width()); }
    bool isCutShort() const;
    // The least width, margins included, at which the whole text stands on its lines, every word
    // whole on one line: the room a layout gives a name that must never be cut.
    int wholeWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;
    // Whether the text stands whole on the lines at width, broken only between words.
    bool fitsWhole(int width) const;

    int m_maxLines;
    // wholeWidth() as last measured, for the text and font it was measured with.
    mutable int m_wholeWidth = -1;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
};

} // namespace velmora::app
