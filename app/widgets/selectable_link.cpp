/*
 * Shows a link as wrapped, read-only text whose height follows its width, so it needs no scroll
 * bar. The height is measured on a copy of the document, and the size hints and the resize handler
 * share that one calculation. A resize then fixes the widget's height to the result.
 */
#include "app/widgets/selectable_link.h"

#include "app/theme/styles.h"

#include <QTextDocument>
#include <QtMath>
#include <memory>

namespace velmora::app {

namespace {
constexpr int narrowest = 120;
} // namespace

SelectableLink::SelectableLink(const QString& link, QWidget* parent)
    : QTextEdit(parent) {
    setReadOnly(true);
    // Selected with the mouse (which gives it the focus, so the selection can be copied); the
    // keyboard's focus passes it by and no text cursor is drawn.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setPlainText(link);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(0);
    theme::setFieldStyle(this, theme::FieldStyle::Text);
    theme::setTextRole(this, theme::TextRole::BodySmall);
    theme::setTone(this, theme::Tone::Accent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SelectableLink::heightForWidth(int width) const {
    // Works on a clone, since setting a text width on the shown document would lay it out again
    // during a mere query.
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setDefaultFont(font());
    // At least 1, because QTextDocument takes a text width of -1 to mean no wrapping.
    laidOut->setTextWidth(qMax(1, width - frameWidth() * 2));
    return qCeil(laidOut->size().height()) + frameWidth() * 2;
}

QSize SelectableLink::sizeHint() const {
    const int width = qMax(narrowest, fontMetrics().horizontalAdvance(toPlainText()) + 4);
    return {width, heightForWidth(width)};
}

QSize SelectableLink::minimumSizeHint() const {
    return {narrowest, heightForWidth(narrowest)};
}

void SelectableLink::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    const int fits = heightForWidth(width());
    // Setting the height causes another resize; that one finds the two equal and stops here.
    if (fits != height())
        setFixedHeight(fits);
}

} // namespace velmora::app
