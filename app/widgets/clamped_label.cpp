/*
 * Breaks a text into a limited number of lines and draws them itself, ending the last with an
 * ellipsis when text is left over. Size hints, the cut-short test and painting take their lines
 * from linesFor(), so the height asked for and the lines drawn agree at a given width. Results are
 * kept in mutable members, and forgetOutdatedMeasures() has to run before they are read. The width
 * that holds the whole text is searched for separately, with stricter wrapping.
 */
#include "app/widgets/clamped_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace velmora::app {

namespace {

// Widths whose lines a label keeps: the one it stands at and the one of its size hint, with room
// for a window being resized.
constexpr qsizetype kWidthsKept = 4;

} // namespace

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent)
    , m_maxLines(std::max(1, maxLines)) {
    // The width hint is ignored, so a long text never pushes its layout wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setToolTip(text);
}

// QLabel::setText is not virtual, so changes are found by comparing at each read. The -1 marks a
// width not measured yet.
void ClampedLabel::forgetOutdatedMeasures() const {
    if (m_measuredText == text() && m_measuredFont == font() && m_measuredDpi == logicalDpiY())
        return;
    m_measuredText = text();
    m_measuredFont = font();
    m_measuredDpi = logicalDpiY();
    m_wholeWidth = -1;
    m_oneLineWidth = -1;
    m_linesAtWidth.clear();
}

QStringList ClampedLabel::linesFor(int width) const {
    if (width <= 0)
        return {};
    forgetOutdatedMeasures();
    const auto known = m_linesAtWidth.constFind(width);
    if (known != m_linesAtWidth.constEnd())
        return *known;
    // A fifth width drops the four kept, which bounds the memory while a window is being dragged.
    if (m_linesAtWidth.size() >= kWidthsKept)
        m_linesAtWidth.clear();
    return *m_linesAtWidth.insert(width, layOutLines(width));
}

QStringList ClampedLabel::layOutLines(int width) const {
    QString content = text();
    // QTextLayout breaks a line at a separator, not at a newline. One character replaces one, so
    // positions in content stay valid.
    content.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With three lines allowed, this holds once two are stored; with one allowed, at the first
        // line, so the whole text is elided.
        if (lines.size() == m_maxLines - 1) {
            // The last line allowed holds the rest of the text, cut with an ellipsis.
            const QString rest = content.mid(line.textStart()).simplified();
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

bool ClampedLabel::isCutShort() const {
    const QStringList lines = shownLines();
    const QChar ellipsis(0x2026);
    return !lines.isEmpty() && lines.last().endsWith(ellipsis) &&
           !text().simplified().endsWith(ellipsis);
}

bool ClampedLabel::fitsWhole(int width) const {
    QString content = text();
    content.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(content, font());
    QTextOption option;
    // Unlike layOutLines(), never breaks inside a word, so an overlong word shows as a natural
    // width above the line's.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A word wider than the line runs past it.
        fits = fits && ++lines <= m_maxLines && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return fits;
}

int ClampedLabel::wholeWidth() const {
    forgetOutdatedMeasures();
    if (m_wholeWidth < 0) {
        // The narrowest width that holds it, between nothing and its one line.
        int low = 0;
        int high = fontMetrics().horizontalAdvance(text()) + 1;
        // Halves the range: high is the answer so far, low a width too narrow. From 0 and 101 it
        // tries 50, then 25 if the text fits there or 75 if not, until the two are neighbours.
        while (low + 1 < high) {
            const int middle = (low + high) / 2;
            (fitsWhole(middle) ? high : low) = middle;
        }
        m_wholeWidth = high;
    }
    // Margins are added after the cache, so changing them leaves the kept width valid.
    const QMargins margins = contentsMargins();
    return m_wholeWidth + margins.left() + margins.right();
}

int ClampedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines =
        std::max<qsizetype>(1, linesFor(width - margins.left() - margins.right()).size());
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ClampedLabel::sizeHint() const {
    forgetOutdatedMeasures();
    if (m_oneLineWidth < 0)
        m_oneLineWidth = fontMetrics().horizontalAdvance(text()) + 1;
    // A text 700 pixels long hints 480 wide and the height of its wrapped lines there.
    const int width = std::min(m_oneLineWidth, 480);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, fontMetrics().lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QStringList lines = linesFor(area.width());
    const int spacing = fontMetrics().lineSpacing();
    // The lines stand where the label's alignment puts them in the room it was given.
    const int room = area.height() - int(lines.size()) * spacing;
    // Two lines of 16 in a height of 60 leave 28, so centred text starts 14 down. Where the lines
    // need more than there is, they start at the top.
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += std::max(0, room / 2);
    else if (alignment() & Qt::AlignBottom)
        y += std::max(0, room);
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), spacing),
                         int((across ? across : Qt::AlignLeft) | Qt::AlignVCenter), line);
        y += spacing;
    }
}

} // namespace velmora::app
