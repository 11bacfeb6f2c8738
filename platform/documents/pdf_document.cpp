/*
 * Records a document as a list of blocks and turns it into pages only when asked. The add methods
 * append to m_blocks in call order; place() hands each block to the PdfPageFlow method that lays
 * it out. toPdf() and renderOnto() both run render() twice on a device of the same layout, first
 * to count pages without painting, then to paint with that count known to the footers. A push to
 * the foot needs the height of what comes after it, so render() measures the remaining blocks in a
 * separate flow.
 */
#include "platform/documents/pdf_document.h"

#include "platform/documents/pdf_metadata.h"
#include "platform/documents/pdf_page_flow.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace velmora::documents {

namespace {
// Merges several lambdas into one visitor by bringing the call operator of each into one overload
// set, so std::visit picks the lambda by block type.
template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };
// clang 16 does not deduce an aggregate's arguments by itself.
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The device gets zero margins because PdfPageFlow takes marginsMm off the full width and height
// itself; margins set here as well would be counted twice.
QPageLayout fullPageLayout(const PageSetup& setup) {
    return QPageLayout(setup.pageSize, setup.orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Shared by the measuring and the painting writer in toPdf(): lines must break at the same places
// in both, or the page count would not match.
constexpr int pdfResolution = 600;
// The visitor must accept each alternative of Block, so a new block type without a lambda here
// fails to compile instead of being dropped.
void place(PdfPageFlow& flow, const PdfDocument::Block& block) {
    std::visit(Overloaded{
                   [&](const PdfDocument::TextBlock& text) { flow.text(text); },
                   [&](const PdfDocument::BandBlock& band) { flow.band(band); },
                   [&](const PdfDocument::ImageBlock& image) { flow.image(image); },
                   [&](const PdfTable& table) { flow.table(table); },
                   [&](const PdfDocument::SpacingBlock& spacing) { flow.spacing(spacing.mm); },
                   [&](const PdfDocument::PageBreakBlock&) { flow.pageBreak(); },
                   [&](const PdfDocument::TextRowBlock& row) { flow.textRow(row); },
                   [&](const PdfDocument::BoxBlock& box) { flow.box(box); },
                   [&](const PdfDocument::SectionBlock& section) { flow.section(section); },
                   [&](const PdfDocument::SplitBoxBlock& box) { flow.splitBox(box); },
                   [&](const PdfDocument::BoxesBlock& boxes) { flow.boxes(boxes); },
                   [&](const PdfDocument::LetterheadBlock& head) { flow.letterhead(head); },
                   [&](const PdfDocument::RuleBlock& rule) { flow.rule(rule); },
                   // Placed by render(), which measures what follows it.
                   [&](const PdfDocument::PushToFootBlock&) {},
               },
               block);
}

} // namespace

PdfDocument::PdfDocument(PageSetup setup)
    : m_setup(std::move(setup)) {}

void PdfDocument::addText(const QString& text, const TextStyle& style) {
    m_blocks.emplace_back(TextBlock{text, style});
}

void PdfDocument::addTextRow(const QString& main, const TextStyle& mainStyle, const QString& side,
                             const TextStyle& sideStyle, qreal gapMm) {
    m_blocks.emplace_back(TextRowBlock{{main, mainStyle}, {side, sideStyle}, gapMm});
}

void PdfDocument::addBox(const QList<TextBlock>& lines, const BoxStyle& style) {
    m_blocks.emplace_back(BoxBlock{lines, style});
}

void PdfDocument::addSplitBox(const TextBlock& left, const TextBlock& right,
                              const BoxStyle& style) {
    m_blocks.emplace_back(SplitBoxBlock{left, right, style});
}

void PdfDocument::addBoxes(const QList<QList<TextBlock>>& boxes, const BoxStyle& style,
                           qreal gapMm) {
    // The flow divides the content width by the number of boxes, so an empty list must not become
    // a block.
    if (!boxes.isEmpty())
        m_blocks.emplace_back(BoxesBlock{boxes, style, gapMm});
}

void PdfDocument::addBand(const QString& text, const QColor& fill, const TextStyle& style,
                          qreal paddingMm) {
    m_blocks.emplace_back(BandBlock{text, fill, style, paddingMm});
}

void PdfDocument::addLetterhead(const LetterheadBlock& letterhead) {
    m_blocks.emplace_back(letterhead);
}

void PdfDocument::addRule(const QColor& colour, qreal widthMm) {
    m_blocks.emplace_back(RuleBlock{colour, widthMm});
}

void PdfDocument::addImage(const QImage& image, qreal widthMm, Qt::Alignment alignment) {
    if (!image.isNull())
        m_blocks.emplace_back(ImageBlock{image, widthMm, alignment});
}

void PdfDocument::addTable(const PdfTable& table) {
    m_blocks.emplace_back(table);
}

void PdfDocument::addSpacing(qreal mm) {
    m_blocks.emplace_back(SpacingBlock{mm});
}

void PdfDocument::pushToFoot() {
    m_blocks.emplace_back(PushToFootBlock{});
}

void PdfDocument::addPageBreak() {
    m_blocks.emplace_back(PageBreakBlock{});
}

void PdfDocument::setFooter(Footer footer, const TextStyle& style, const QString& leading) {
    m_footer = std::move(footer);
    m_footerStyle = style;
    m_footerLeading = leading;
}

// Wraps each line as a HeaderPart, so that both overloads store the same kind of SectionBlock.
void PdfDocument::startSection(const QList<TextBlock>& header, qreal gapMm) {
    QList<HeaderPart> parts;
    for (const TextBlock& line : header)
        parts.append(line);
    startSection(parts, gapMm);
}

void PdfDocument::startSection(const QList<HeaderPart>& header, qreal gapMm) {
    m_blocks.emplace_back(SectionBlock{header, gapMm});
}

PdfDocument::Footer PdfDocument::pageOfFooter() {
    return [](int page, int pageCount) {
        return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
    };
}

// Runs all blocks through one flow and answers the number of pages. With draw false the painter is
// never begun and the device serves only for its size and resolution; the footer is not drawn
// then, so pageCount may be 0.
int PdfDocument::render(QPagedPaintDevice& device, int pageCount, bool draw) const {
    QPainter painter;
    if (draw && !painter.begin(&device))
        throw std::runtime_error("the document could not be painted");
    PdfPageFlow flow(draw ? &painter : nullptr, device, m_setup, draw,
                     {m_footer, m_footerStyle, m_footerLeading}, pageCount);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        // Measured from the block after the push, in the counting and the painting pass alike, so
        // both move the content to the same place.
        if (std::holds_alternative<PushToFootBlock>(m_blocks[i]))
            flow.pushToFoot(heightFrom(device, i + 1));
        else
            place(flow, m_blocks[i]);
    }
    const int pages = flow.finish();
    if (draw)
        painter.end();
    return pages;
}

// Lays the remaining blocks out in a flow of their own that never paints. If they spill onto a
// second page, the answer is larger than a page's content, and pushToFoot() then moves nothing.
qreal PdfDocument::heightFrom(QPagedPaintDevice& device, size_t first) const {
    PdfPageFlow measuring(nullptr, device, m_setup, false,
                          {m_footer, m_footerStyle, m_footerLeading}, 0);
    for (size_t i = first; i < m_blocks.size(); ++i)
        place(measuring, m_blocks[i]);
    return measuring.heightOnFirstPage();
}

// The first writer is there only to measure, and its buffer is discarded. For a document of three
// pages the first render() answers 3, and the second passes it on, so the standard footer reads
// "Page 1 of 3" on the first page.
QByteArray PdfDocument::toPdf() const {
    QBuffer measured;
    measured.open(QIODevice::WriteOnly);
    QPdfWriter measuring(&measured);
    measuring.setResolution(pdfResolution);
    measuring.setPageLayout(fullPageLayout(m_setup));
    const int pageCount = render(measuring, 0, false);

    return describedPdf(m_title, [&](QPdfWriter& writer) {
        writer.setResolution(pdfResolution);
        writer.setPageLayout(fullPageLayout(m_setup));
        render(writer, pageCount, true);
    });
}

void PdfDocument::renderOnto(QPagedPaintDevice& device) const {
    // Set before the counting pass, since the flow reads the device's width and height when it is
    // constructed.
    device.setPageLayout(fullPageLayout(m_setup));
    const int pageCount = render(device, 0, false);
    render(device, pageCount, true);
}

} // namespace velmora::documents
