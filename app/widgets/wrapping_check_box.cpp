#include "app/widgets/wrapping_check_box.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <limits>

namespace velmora::app {

namespace {

// The text is a button's: "&&" stands for one "&" (and a single "&" marks a shortcut).
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Wider than this a label wraps even where there is room: a sentence on one line beyond it reads
// badly. The label is laid out at this width at most wherever its box stands, so its height for a
// width holds both for a box that fills a row and for one placed at its own width.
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

QRect WrappingCheckBox::textBounds(int textWidth, const QString& text) const {
    return fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, textWidth), std::numeric_limits<int>::max() / 2), textFlags, text);
}

int WrappingCheckBox::textWidthAt(int width) const {
    // A pixel is kept free on each side of the text for the focus frame.
    return std::clamp(width - labelIndent() - 2, 1, preferredTextWidth);
}

int WrappingCheckBox::heightForWidth(int width) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    const int textHeight = text().isEmpty() ? 0 : textBounds(textWidthAt(width), text()).height();
    // A pixel free above and below the text for the focus frame.
    return std::max(indicator, textHeight + 2);
}

QSize WrappingCheckBox::sizeHint() const {
    // The text's own measure on one line, not the sum of its advances, which rounds below it: at
    // that width the last word would wrap onto a line the height was not asked for.
    const int oneLine = textBounds(preferredTextWidth, text()).width();
    const int width = labelIndent() + 2 + oneLine;
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const {
    // Narrower than its longest word the label would break inside words.
    int longestWord = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, textBounds(preferredTextWidth, word).width());
    const int width = labelIndent() + 2 + std::min(longestWord, preferredTextWidth / 4);
    // One line high: the layout asks heightForWidth for the height at the width it gives.
    return {width, heightForWidth(QWIDGETSIZE_MAX)};
}

QRect WrappingCheckBox::textArea() const {
    // Beside the box, both in the middle of the height the layout gives, as the style places them;
    // a pixel is kept free around the text for the focus frame.
    const int textWidth = textWidthAt(width());
    const int textHeight = textBounds(textWidth, text()).height();
    return {labelIndent() + 1, std::max(1, (height() - textHeight) / 2), textWidth, textHeight};
}

QRect WrappingCheckBox::labelRect() const {
    QRect area = textArea();
    area.setWidth(std::min(area.width(), textBounds(area.width(), text()).width()));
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
