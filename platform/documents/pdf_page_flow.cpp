/*
 * Places blocks from top to bottom on the pages of a paged device, with m_y as the current
 * position. Boxes, letterheads and bands share one pattern: measure the text with textHeight(),
 * ask ensureRoom() for the height, paint at m_y, then move m_y down. The same code runs without
 * painting to count pages or measure heights, so m_y and the page breaks must come out alike with
 * m_draw on or off. The constructor opens the first page, and finish() closes the last.
 */
#include "platform/documents/pdf_page_flow.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace velmora::documents {

// m_draw is set only when there is also a painter, so the methods below may use m_painter after
// testing m_draw alone.
PdfPageFlow::PdfPageFlow(QPainter* painter, QPagedPaintDevice& device, const PageSetup& setup,
                         bool draw, PageFooter footer, int pageCount)
    : m_painter(painter)
    , m_device(device)
    , m_setup(setup)
    , m_draw(draw && painter)
    , m_footer(footer)
    , m_pageCount(pageCount) {
    // Content begins inside the margin and the frame padding together: 15 mm and 2 mm at 600 dpi
    // put the left edge at 17 mm, about 401.6 units.
    const QMarginsF margins =
        setup.marginsMm + QMarginsF(setup.framePaddingMm, setup.framePaddingMm,
                                    setup.framePaddingMm, setup.framePaddingMm);
    m_content = QRectF(
        QPointF(mm(margins.left()), mm(margins.top())),
        QPointF(m_device.width() - mm(margins.right()), m_device.height() - mm(margins.bottom())));
    // Takes one footer line and a 2 mm gap off the content, so that blocks break above the strip
    // where endPage() writes.
    if (m_footer.text)
        m_content.setBottom(m_content.bottom() -
                            QFontMetricsF(font(m_footer.style), &m_device).height() - mm(2));
    // Comes last because m_y is set from the top of m_content, which has to be final by then.
    startPage();
}

// Gives device units, using the vertical resolution for both axes: 25.4 mm at 600 dpi are 600
// units.
qreal PdfPageFlow::mm(qreal millimetres) const {
    return millimetres * m_device.logicalDpiY() / 25.4;
}

QMarginsF PdfPageFlow::mm(const QMarginsF& millimetres) const {
    return QMarginsF(mm(millimetres.left()), mm(millimetres.top()), mm(millimetres.right()),
                     mm(millimetres.bottom()));
}

QFont PdfPageFlow::font(const TextStyle& style) const {
    QFont result(documentFontFamily());
    result.setPointSizeF(style.pointSize);
    result.setBold(style.bold);
    return result;
}

// Opens a page with the frame first and the section header over it. The header is drawn after m_y
// is reset, since its parts are placed from m_y like any other block.
void PdfPageFlow::startPage() {
    ++m_page;
    m_y = m_content.top();
    m_pageHasContent = false;
    if (m_draw && m_setup.borderColor.isValid()) {
        const QMarginsF& margins = m_setup.marginsMm;
        const QRectF frame(QPointF(mm(margins.left()), mm(margins.top())),
                           QPointF(m_device.width() - mm(margins.right()),
                                   m_device.height() - mm(margins.bottom())));
        m_painter->save();
        m_painter->setPen(QPen(m_setup.borderColor, mm(m_setup.borderWidthMm)));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(frame);
        m_painter->restore();
    }
    if (m_section)
        drawSectionHeader();
}

// The parts go through the same methods as body content, so a long header can itself cause a page
// break, which leads through startPage() back here. The flag ends that recursion. Parts other than
// spacing also mark the page as having content.
void PdfPageFlow::drawSectionHeader() {
    // A header that does not fit on a page is clipped rather than started again below.
    if (m_drawingSectionHeader)
        return;
    m_drawingSectionHeader = true;
    for (const PdfDocument::HeaderPart& part : m_section->header) {
        if (const auto* line = std::get_if<PdfDocument::TextBlock>(&part))
            text(*line);
        else if (const auto* head = std::get_if<PdfDocument::LetterheadBlock>(&part))
            letterhead(*head);
        else if (const auto* band = std::get_if<PdfDocument::BandBlock>(&part))
            this->band(*band);
        else if (const auto* gap = std::get_if<PdfDocument::SpacingBlock>(&part))
            spacing(gap->mm);
    }
    spacing(m_section->gapMm);
    m_drawingSectionHeader = false;
}

// The new section is stored before the break, because startPage() draws whichever header m_section
// holds. On a page that is still empty startPage() has already run, so the header is drawn
// directly.
void PdfPageFlow::section(const PdfDocument::SectionBlock& block) {
    m_section = block;
    if (m_pageHasContent)
        pageBreak();
    else
        drawSectionHeader();
}

// Writes the footer of the page being left. Without a footer function nothing is written, not even
// the leading text.
void PdfPageFlow::endPage() {
    if (!m_draw || !m_footer.text)
        return;
    // Reaches from 2 mm below the content to the page margin. It includes the frame padding, so
    // the footer is centred vertically over both.
    const QRectF area(m_content.left(), m_content.bottom() + mm(2), m_content.width(),
                      m_device.height() - mm(m_setup.marginsMm.bottom()) - m_content.bottom() -
                          mm(2));
    m_painter->save();
    m_painter->setFont(font(m_footer.style));
    m_painter->setPen(m_footer.style.color);
    if (!m_footer.leading.isEmpty())
        m_painter->drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), m_footer.leading);
    m_painter->drawText(area, int(m_footer.style.alignment | Qt::AlignVCenter),
                        m_footer.text(m_page, m_pageCount));
    m_painter->restore();
}

// The footer has to be painted before newPage(), after which the painter works on the next page.
// When only counting, the device is left alone and just the page number and position move on.
void PdfPageFlow::pageBreak() {
    endPage();
    if (m_draw)
        m_device.newPage();
    startPage();
}

// Breaks only on a page that already has content: for a block taller than a page, leaving an empty
// page would gain nothing. The block may therefore still not fit afterwards, and callers limit
// what they paint.
void PdfPageFlow::ensureRoom(qreal height) {
    if (m_pageHasContent && m_y + height > m_content.bottom())
        pageBreak();
}

// The last page has no break after it, so its footer is written here. An empty document still
// counts one page, the one the constructor opened.
int PdfPageFlow::finish() {
    endPage();
    return m_page;
}

// Once a second page was needed, the answer is one unit more than a full page of content, a height
// that pushToFoot() cannot fit.
qreal PdfPageFlow::heightOnFirstPage() const {
    return m_page == 1 ? m_y - m_content.top() : m_content.height() + 1;
}

// With the content bottom at 1000, m_y at 400 and a height of 250, m_y moves to 750. If the height
// does not fit, m_y stays and the blocks flow on as usual.
void PdfPageFlow::pushToFoot(qreal height) {
    if (m_y + height <= m_content.bottom())
        m_y = m_content.bottom() - height;
}

// Breaks the text into lines of the given width and answers their total height with the space
// above. The layout keeps the placed lines, so callers measure first and draw the same layout
// afterwards.
qreal PdfPageFlow::textHeight(QTextLayout& layout, const QString& text, const TextStyle& style,
                              qreal width) const {
    // Line feeds in the content start new lines.
    QString content = text;
    // CR LF pairs are reduced first so that no carriage return is left over; QTextLayout breaks at
    // the line separator character, not at a line feed.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QChar(QChar::LineSeparator));
    layout.setText(content);
    // Sized for the device's resolution, not the screen's.
    layout.setFont(QFont(font(style), &m_device));
    QTextOption option(style.alignment);
    // A word wider than the column is broken inside instead of running out of it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Starting from the space above shifts the position of each line, so drawing the whole layout
    // at its origin shows that space.
    qreal height = mm(style.spaceAboveMm);
    int lines = 0;
    // With maxLines at 2 the loop stops after the second line, and the rest of the text adds no
    // height.
    while (style.maxLines == 0 || lines < style.maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    return height;
}

// Saving and restoring keeps the clip and the pen from reaching later blocks.
void PdfPageFlow::drawLayout(QTextLayout& layout, const TextStyle& style, QPointF origin,
                             const QRectF& clip) {
    if (!m_draw)
        return;
    m_painter->save();
    m_painter->setClipRect(clip);
    m_painter->setPen(style.color);
    layout.draw(m_painter, origin);
    m_painter->restore();
}

// Space above is left out at the top of an empty page, so a paragraph there starts level with the
// content edge.
void PdfPageFlow::text(const PdfDocument::TextBlock& block) {
    // At most half the width goes to the indent, which leaves the text at least the other half.
    const qreal indent = std::min(mm(block.style.indentMm), m_content.width() / 2);
    QTextLayout layout(QString(), QFont(), &m_device);
    textHeight(layout, block.text, block.style, m_content.width() - indent);
    // Lines are placed one by one from m_y, so the space above is kept here.
    if (m_pageHasContent)
        spacing(block.style.spaceAboveMm);
    flowLines(layout, block.style, m_content.left() + indent, 0);
}

// Places the layout's lines from m_y, line by line, so that a long paragraph continues on the
// next page; the first line also needs room for firstLineExtent (a text drawn beside it).
// Answers where the first line was placed.
qreal PdfPageFlow::flowLines(QTextLayout& layout, const TextStyle& style, qreal left,
                             qreal firstLineExtent) {
    qreal firstTop = m_y;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        ensureRoom(i == 0 ? std::max(line.height(), firstLineExtent) : line.height());
        // Read after ensureRoom(), which may have moved the line to a new page.
        if (i == 0)
            firstTop = m_y;
        if (m_draw) {
            m_painter->save();
            m_painter->setPen(style.color);
            // A line draws at its own position in the layout plus the point given, so that
            // position is taken off: a line at 40 in the layout with m_y at 500 gets 460 and lands
            // on 500.
            line.draw(m_painter, QPointF(left, m_y - line.y()));
            m_painter->restore();
        }
        m_y += line.height();
        m_pageHasContent = true;
    }
    return firstTop;
}

// Measures the side text first, because its width decides how much is left for the main text to
// wrap in.
void PdfPageFlow::textRow(const PdfDocument::TextRowBlock& block) {
    const TextStyle& sideStyle = block.side.style;
    const qreal natural =
        QFontMetricsF(QFont(font(sideStyle), &m_device)).horizontalAdvance(block.side.text);
    // Rounding up and adding one unit keeps the side text from wrapping through a rounding
    // difference. With the side held to half the content and the gap to a quarter, the main text
    // keeps at least a quarter.
    const qreal sideWidth = std::min(std::ceil(natural) + 1, m_content.width() / 2);
    const qreal gap = std::min(mm(block.gapMm), m_content.width() / 4);
    QTextLayout side(QString(), QFont(), &m_device);
    const qreal sideHeight = textHeight(side, block.side.text, sideStyle, sideWidth);
    QTextLayout main(QString(), QFont(), &m_device);
    textHeight(main, block.main.text, block.main.style, m_content.width() - sideWidth - gap);
    // flowLines() asks for no room when there are no lines, so the room for the side text is
    // claimed here.
    if (main.lineCount() == 0)
        ensureRoom(sideHeight);
    const qreal top = main.lineCount() == 0
                          ? m_y
                          : flowLines(main, block.main.style, m_content.left(), sideHeight);
    const QRectF sideArea(m_content.right() - sideWidth, top, sideWidth, sideHeight);
    drawLayout(side, sideStyle, sideArea.topLeft(), sideArea);
    // The row ends below the taller of the two when both stand on one page.
    if (m_y >= top)
        m_y = std::max(m_y, std::min(top + sideHeight, m_content.bottom()));
    m_pageHasContent = true;
}

// Measures each text at the given width and adds up the heights. The layouts are held by pointer
// because a QTextLayout can be neither copied nor moved.
PdfPageFlow::Stack PdfPageFlow::stack(const QList<PdfDocument::TextBlock>& lines,
                                      qreal width) const {
    Stack result;
    for (const PdfDocument::TextBlock& line : lines) {
        result.layouts.push_back(std::make_unique<QTextLayout>(QString(), QFont(), &m_device));
        result.heights.append(textHeight(*result.layouts.back(), line.text, line.style, width));
        result.height += result.heights.last();
    }
    return result;
}

// Expects the same list that stack() measured, as both are read by one index. With heights of 40
// and 60 the second text starts 40 below the first.
void PdfPageFlow::drawStack(Stack& lines, const QList<PdfDocument::TextBlock>& blocks,
                            QPointF origin, const QRectF& clip) {
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        drawLayout(*lines.layouts[size_t(i)], blocks[i].style, origin, clip);
        origin.ry() += lines.heights[i];
    }
}

void PdfPageFlow::fillBox(const QRectF& area, const BoxStyle& style) {
    if (m_draw && style.fill.isValid())
        m_painter->fillRect(area, style.fill);
}

void PdfPageFlow::ruleBox(const QRectF& area, const BoxStyle& style) {
    if (!m_draw || !style.borderColor.isValid())
        return;
    m_painter->save();
    // The pen is centred on the edge, so half of the ruling lies outside the area; 0.2 mm at 600
    // dpi is about 4.7 units.
    m_painter->setPen(QPen(style.borderColor, mm(style.borderWidthMm)));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(area);
    m_painter->restore();
}

// Paints the fill, then the text, then the ruling, so that the fill hides neither of the others.
void PdfPageFlow::box(const PdfDocument::BoxBlock& block) {
    const QMarginsF padding = mm(block.style.paddingMm);
    Stack lines = stack(block.lines, m_content.width() - padding.left() - padding.right());
    const qreal height = lines.height + padding.top() + padding.bottom();
    ensureRoom(height);
    // Less than height only when the box is taller than the room left after ensureRoom(); the text
    // is then clipped to the box and m_y stops at the content bottom.
    const qreal shown = std::min(height, m_content.bottom() - m_y);
    const QRectF area(m_content.left(), m_y, m_content.width(), shown);
    fillBox(area, block.style);
    drawStack(lines, block.lines, QPointF(area.left() + padding.left(), m_y + padding.top()), area);
    ruleBox(area, block.style);
    m_y += shown;
    m_pageHasContent = true;
}

// The right text is measured at its natural width and the left one wraps in what remains. The
// higher of the two sets the height of the box.
void PdfPageFlow::splitBox(const PdfDocument::SplitBoxBlock& block) {
    const QMarginsF padding = mm(block.style.paddingMm);
    const qreal inner = m_content.width() - padding.left() - padding.right();
    const qreal natural = QFontMetricsF(QFont(font(block.right.style), &m_device))
                              .horizontalAdvance(block.right.text);
    const qreal rightWidth = std::min(std::ceil(natural) + 1, inner / 2);
    // With the right text held to half the inner width and the gap to an eighth, the left text
    // keeps at least three eighths.
    const qreal gap = std::min(mm(3), inner / 8);
    QTextLayout left(QString(), QFont(), &m_device);
    const qreal leftHeight =
        textHeight(left, block.left.text, block.left.style, inner - rightWidth - gap);
    QTextLayout right(QString(), QFont(), &m_device);
    const qreal rightHeight = textHeight(right, block.right.text, block.right.style, rightWidth);
    const qreal innerHeight = std::max(leftHeight, rightHeight);
    const qreal height = innerHeight + padding.top() + padding.bottom();
    ensureRoom(height);
    const qreal shown = std::min(height, m_content.bottom() - m_y);
    const QRectF area(m_content.left(), m_y, m_content.width(), shown);
    fillBox(area, block.style);
    const qreal top = m_y + padding.top();
    // Each text is moved down by half of what it lacks to the taller one: with heights of 40 and
    // 60 the left starts 10 lower.
    drawLayout(left, block.left.style,
               QPointF(area.left() + padding.left(), top + (innerHeight - leftHeight) / 2), area);
    drawLayout(
        right, block.right.style,
        QPointF(area.right() - padding.right() - rightWidth, top + (innerHeight - rightHeight) / 2),
        area);
    ruleBox(area, block.style);
    m_y += shown;
    m_pageHasContent = true;
}

// Measures all boxes before painting the first, since they share the height of the tallest.
void PdfPageFlow::boxes(const PdfDocument::BoxesBlock& block) {
    const QMarginsF padding = mm(block.style.paddingMm);
    const qsizetype count = block.boxes.size();
    // The cap keeps all gaps together below a quarter of the content. Three boxes with a gap of 30
    // in a width of 1200 are (1200 - 60) / 3 = 380 wide and start at 0, 410 and 820.
    const qreal gap = std::min(mm(block.gapMm), m_content.width() / (4 * qreal(count)));
    const qreal width = (m_content.width() - gap * qreal(count - 1)) / qreal(count);
    std::vector<Stack> stacks;
    qreal innerHeight = 0;
    for (const QList<PdfDocument::TextBlock>& lines : block.boxes) {
        stacks.push_back(stack(lines, width - padding.left() - padding.right()));
        innerHeight = std::max(innerHeight, stacks.back().height);
    }
    const qreal height = innerHeight + padding.top() + padding.bottom();
    ensureRoom(height);
    const qreal shown = std::min(height, m_content.bottom() - m_y);
    for (qsizetype i = 0; i < count; ++i) {
        const QRectF area(m_content.left() + qreal(i) * (width + gap), m_y, width, shown);
        fillBox(area, block.style);
        drawStack(stacks[size_t(i)], block.boxes[i],
                  QPointF(area.left() + padding.left(), m_y + padding.top()), area);
        ruleBox(area, block.style);
    }
    m_y += shown;
    m_pageHasContent = true;
}

// The slot is reserved on both sides, with at most a quarter of the width each, so the lines keep
// at least half and stay centred on the page content.
void PdfPageFlow::letterhead(const PdfDocument::LetterheadBlock& block) {
    const qreal slot = std::min(mm(block.slotWidthMm), m_content.width() / 4);
    const qreal middle = m_content.width() - 2 * slot;
    Stack lines = stack(block.lines, middle);
    // Taken from pictureMm and not from the picture, so a null picture still keeps its height and
    // the letterhead does not shift.
    const QSizeF space(std::min(mm(block.pictureMm.width()), slot), mm(block.pictureMm.height()));
    const qreal height = std::max(space.height(), lines.height);
    ensureRoom(height);
    const qreal shown = std::min(height, m_content.bottom() - m_y);
    const QRectF area(m_content.left(), m_y, m_content.width(), shown);
    if (m_draw && !block.picture.isNull()) {
        // Keeps the proportions: a picture of 400 by 200 in a space of 100 by 100 becomes 100 by
        // 50, and is then centred in the slot.
        const QSizeF fitted = QSizeF(block.picture.size()).scaled(space, Qt::KeepAspectRatio);
        const QRectF target(QPointF(area.left() + (slot - fitted.width()) / 2,
                                    m_y + (height - fitted.height()) / 2),
                            fitted);
        m_painter->save();
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter->drawImage(target, block.picture);
        m_painter->restore();
    }
    drawStack(lines, block.lines, QPointF(area.left() + slot, m_y + (height - lines.height) / 2),
              area);
    m_y += shown;
    m_pageHasContent = true;
}

void PdfPageFlow::rule(const PdfDocument::RuleBlock& block) {
    const qreal width = mm(block.widthMm);
    ensureRoom(width);
    if (m_draw) {
        m_painter->save();
        // A flat cap ends the line exactly at the content edges, where Qt's default square cap
        // would add half the pen width at each end. The line runs at half its width below m_y
        // because the pen is centred on it.
        m_painter->setPen(QPen(block.colour, width, Qt::SolidLine, Qt::FlatCap));
        m_painter->drawLine(QPointF(m_content.left(), m_y + width / 2),
                            QPointF(m_content.right(), m_y + width / 2));
        m_painter->restore();
    }
    m_y += width;
    m_pageHasContent = true;
}

void PdfPageFlow::band(const PdfDocument::BandBlock& block) {
    const qreal padding = mm(block.paddingMm);
    QTextLayout layout(QString(), QFont(), &m_device);
    // The padding applies on all four sides: it narrows the text by two paddings and adds two to
    // the height.
    const qreal height =
        textHeight(layout, block.text, block.style, m_content.width() - 2 * padding) + 2 * padding;
    ensureRoom(height);
    const qreal shown = std::min(height, m_content.bottom() - m_y);
    const QRectF area(m_content.left(), m_y, m_content.width(), shown);
    if (m_draw)
        m_painter->fillRect(area, block.fill);
    drawLayout(layout, block.style, area.topLeft() + QPointF(padding, padding), area);
    m_y += shown;
    m_pageHasContent = true;
}

void PdfPageFlow::image(const PdfDocument::ImageBlock& block) {
    if (block.image.isNull())
        return;
    qreal width = std::min(mm(block.widthMm), m_content.width());
    // Follows the proportions of the image, so 800 by 400 pixels at a width of 600 become 300
    // high; max() avoids a division by zero.
    qreal height = width * block.image.height() / std::max(1, block.image.width());
    // An image higher than a whole page is shrunk in both directions: 600 by 1500 on 1000 of
    // content becomes 400 by 1000. The width must be scaled first, while height still holds the
    // old value.
    if (height > m_content.height()) {
        width *= m_content.height() / height;
        height = m_content.height();
    }
    ensureRoom(height);
    qreal x = m_content.left();
    // Centring is tested before right alignment, and any other alignment leaves the image at the
    // left.
    if (block.alignment & Qt::AlignHCenter)
        x += (m_content.width() - width) / 2;
    else if (block.alignment & Qt::AlignRight)
        x += m_content.width() - width;
    if (m_draw)
        m_painter->drawImage(QRectF(x, m_y, width, height), block.image);
    m_y += height;
    m_pageHasContent = true;
}

// Stops at the content bottom and never breaks the page. It does not mark the page as having
// content, so a page with nothing but spacing still counts as empty.
void PdfPageFlow::spacing(qreal millimetres) {
    m_y = std::min(m_y + mm(millimetres), m_content.bottom());
}

// A style set for the row wins over the column's style, and bodyStyle is the last resort. An empty
// bodyRow stands for the header row.
TextStyle PdfPageFlow::cellStyle(const PdfTable& table, std::optional<qsizetype> bodyRow,
                                 qsizetype column) {
    if (!bodyRow)
        return table.headerStyle;
    const auto row = table.rowStyles.constFind(*bodyRow);
    if (row != table.rowStyles.constEnd())
        return *row;
    return column < table.columnStyles.size() ? table.columnStyles.at(column) : table.bodyStyle;
}

// The tallest cell sets the height. A row with fewer cells than columns reads as empty text for
// the missing ones. Styles and padding must match those in drawTableRow(), or text would be cut
// off.
qreal PdfPageFlow::tableRowHeight(const QStringList& cells, const QList<qreal>& widths,
                                  const PdfTable& table, std::optional<qsizetype> bodyRow,
                                  qreal padding) const {
    qreal height = 0;
    for (int column = 0; column < widths.size(); ++column) {
        QTextLayout layout(QString(), QFont(), &m_device);
        height = std::max(height,
                          textHeight(layout, cells.value(column), cellStyle(table, bodyRow, column),
                                     widths.at(column) - 2 * padding));
    }
    return height + 2 * padding;
}

// Paints at m_y with the height the caller worked out, and checks for no room itself. Texts are
// laid out again only when painting, but m_y moves in both passes.
void PdfPageFlow::drawTableRow(const QStringList& cells, const QList<qreal>& widths,
                               const PdfTable& table, std::optional<qsizetype> bodyRow,
                               qreal height) {
    const qreal padding = mm(table.cellPaddingMm);
    // A body row without an entry in rowFills gets an invalid colour and so no background.
    const QColor fill = bodyRow ? table.rowFills.value(*bodyRow) : table.headerFill;
    qreal x = m_content.left();
    for (int column = 0; column < widths.size(); ++column) {
        const QRectF cell(x, m_y, widths.at(column), height);
        if (m_draw) {
            if (fill.isValid())
                m_painter->fillRect(cell, fill);
            TextStyle style = cellStyle(table, bodyRow, column);
            // Replaces the alignment in the cell's style, so an alignment set in rowStyles or
            // columnStyles has no effect on a table.
            style.alignment = !bodyRow && table.headerAlignment
                                  ? *table.headerAlignment
                                  : table.alignments.value(column, Qt::AlignLeft);
            QTextLayout layout(QString(), QFont(), &m_device);
            textHeight(layout, cells.value(column), style, cell.width() - 2 * padding);
            drawLayout(layout, style, cell.topLeft() + QPointF(padding, padding), cell);
            if (table.borderColor.isValid()) {
                m_painter->save();
                m_painter->setPen(QPen(table.borderColor, mm(table.borderWidthMm)));
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawRect(cell);
                m_painter->restore();
            }
        }
        x += widths.at(column);
    }
    m_y += height;
    m_pageHasContent = true;
}

// The longest of the header and the rows sets the number of columns. Column widths are fixed once
// for the whole table, so the rows line up across pages.
void PdfPageFlow::table(const PdfTable& table) {
    qsizetype columns = table.headers.size();
    for (const QStringList& row : table.rows)
        columns = std::max(columns, row.size());
    if (columns == 0)
        return;
    QList<qreal> weights = table.columnWeights;
    // Weights are used only when there is exactly one for each column; otherwise all columns are
    // equally wide.
    if (weights.size() != columns)
        weights = QList<qreal>(columns, 1.0);
    const qreal total = std::accumulate(weights.begin(), weights.end(), 0.0);
    QList<qreal> widths;
    // Weights of 1, 2 and 1 on a width of 1200 give 300, 600 and 300. A total of zero is replaced
    // by 1 to avoid dividing by it.
    for (qreal weight : weights)
        widths.append(m_content.width() * weight / (total > 0 ? total : 1));

    const qreal padding = mm(table.cellPaddingMm);
    const bool hasHeader = !table.headers.isEmpty();
    const qreal headerHeight =
        hasHeader ? tableRowHeight(table.headers, widths, table, std::nullopt, padding) : 0;
    auto placeHeader = [&] {
        if (hasHeader)
            drawTableRow(table.headers, widths, table, std::nullopt, headerHeight);
    };

    const qreal firstRowHeight =
        table.rows.isEmpty() ? 0 : tableRowHeight(table.rows.first(), widths, table, 0, padding);
    // Asks for the header and the first row together, so that a header does not stand alone at the
    // foot of a page.
    ensureRoom(headerHeight + firstRowHeight);
    placeHeader();
    // False only for the first row, whose room was claimed above; breaking before it would part it
    // from its header. It stays true after a break, as the row is placed on the new page at once.
    bool rowsOnPage = false;
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        const QStringList& row = table.rows.at(index);
        qreal height = tableRowHeight(row, widths, table, index, padding);
        // Tested here and not through ensureRoom(), because the header has to be placed again
        // after the break.
        if (rowsOnPage && m_y + height > m_content.bottom()) {
            pageBreak();
            if (table.repeatHeader)
                placeHeader();
        }
        rowsOnPage = true;
        // Cuts a row that is taller than the room left, so that it ends at the content bottom.
        height = std::min(height, m_content.bottom() - m_y);
        drawTableRow(row, widths, table, index, height);
    }
}

} // namespace velmora::documents
