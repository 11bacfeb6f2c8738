#include "app/widgets/clamped_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace velmora::app {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent)
    , m_maxLines(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
}

QStringList ClampedLabel::linesFor(int width) const {
    if (width <= 0)
        return {};
    QString content = text();
    content.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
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

int ClampedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines =
        std::max<qsizetype>(1, linesFor(width - margins.left() - margins.right()).size());
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ClampedLabel::sizeHint() const {
    const int width = std::min(fontMetrics().horizontalAdvance(text()) + 1, 480);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, fontMetrics().lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    int y = area.top();
    for (const QString& line : linesFor(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), fontMetrics().lineSpacing()),
                         int(Qt::AlignLeft | Qt::AlignVCenter), line);
        y += fontMetrics().lineSpacing();
    }
}

} // namespace velmora::app
