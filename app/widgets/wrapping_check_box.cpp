#include "app/widgets/wrapping_check_box.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <limits>

namespace velmora::app {

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Wider than this a label is asked to wrap even where there is room: a sentence on one line
// beyond it reads badly.
constexpr int preferredTextWidth = 480;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::labelIndent() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

QRect WrappingCheckBox::textBounds(int textWidth) const {
    return fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, textWidth), std::numeric_limits<int>::max() / 2), textFlags,
        text());
}

int WrappingCheckBox::heightForWidth(int width) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    const int textHeight = text().isEmpty() ? 0 : textBounds(width - labelIndent() - 2).height();
    // A pixel free above and below the text for the focus frame.
    return std::max(indicator, textHeight + 2);
}

QSize WrappingCheckBox::sizeHint() const {
    const int textWidth = std::min(fontMetrics().horizontalAdvance(text()) + 2, preferredTextWidth);
    const int width = labelIndent() + textWidth;
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const {
    // Narrower than its longest word the label would break inside words.
    int longestWord = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    const int width = labelIndent() + std::min(longestWord + 2, preferredTextWidth / 4);
    // One line high: the layout asks heightForWidth for the height at the width it gives.
    return {width, heightForWidth(QWIDGETSIZE_MAX)};
}

QRect WrappingCheckBox::textArea() const {
    // Beside the box, both in the middle of the height the layout gives, as the style places them;
    // a pixel is kept free around the text for the focus frame.
    const int indent = labelIndent();
    const int textWidth = std::max(1, width() - indent - 2);
    const int textHeight = textBounds(textWidth).height();
    return {indent + 1, std::max(1, (height() - textHeight) / 2), textWidth, textHeight};
}

QRect WrappingCheckBox::labelRect() const {
    QRect area = textArea();
    area.setWidth(std::min(area.width(), textBounds(area.width()).width()));
    return QStyle::visualRect(layoutDirection(), rect(), area);
}

QRect WrappingCheckBox::boxRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    return boxRect().contains(pos) || labelRect().adjusted(-1, -1, 1, 1).contains(pos);
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    const QRect label = labelRect();
    QStyleOptionButton box = option;
    box.rect = boxRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

    // Drawn across the whole width the label has, where it was measured: a rectangle just as wide
    // as the measured text can wrap its last word away when the text is laid out again.
    painter.drawItemText(QStyle::visualRect(layoutDirection(), rect(), textArea()), textFlags,
                         option.palette, isEnabled(), text(), QPalette::WindowText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = label.adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace velmora::app
