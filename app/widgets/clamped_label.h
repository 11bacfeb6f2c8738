#pragma once

#include <QHash>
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
    // The lines drawn at width: laid out once for each width, text and font, as a list builds many
    // rows whose layouts and painting ask for the same lines again and again.
    QStringList linesFor(int width) const;
    QStringList layOutLines(int width) const;
    // Whether the text stands whole on the lines at width, broken only between words.
    bool fitsWhole(int width) const;
    // Forgets what was measured when the text, the font or the screen's resolution changed since.
    void forgetOutdatedMeasures() const;

    int m_maxLines;
    // What was measured, for the text, font and resolution it was measured with: wholeWidth(), the
    // width of the text on one line and the lines at the last few widths asked for.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredDpi = -1;
    mutable int m_wholeWidth = -1;
    mutable int m_oneLineWidth = -1;
    mutable QHash<int, QStringList> m_linesAtWidth;
};

} // namespace velmora::app
