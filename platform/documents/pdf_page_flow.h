#pragma once

#include "platform/documents/pdf_document.h"

#include <QFont>
#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace velmora::documents {

// Places blocks on pages from the top down; with draw off it only measures, which is how the
// first pass counts the pages.
class PdfPageFlow {
public:
    // What every page shows at its foot; the referenced values outlive the flow.
    struct PageFooter {
        const PdfDocument::Footer& text;
        const TextStyle& style;
        const QString& leading;
    };

    PdfPageFlow(QPainter* painter, QPagedPaintDevice& device, const PageSetup& setup, bool draw,
                PageFooter footer, int pageCount);

    void text(const PdfDocument::TextBlock& block);
    void textRow(const PdfDocument::TextRowBlock& block);
    void box(const PdfDocument::BoxBlock& block);
    void band(const PdfDocument::BandBlock& block);
    void image(const PdfDocument::ImageBlock& block);
    void table(const PdfTable& table);
    void spacing(qreal mm);
    void pageBreak();
    void section(const PdfDocument::SectionBlock& block);
    void splitBox(const PdfDocument::SplitBoxBlock& block);
    void boxes(const PdfDocument::BoxesBlock& block);
    void letterhead(const PdfDocument::LetterheadBlock& block);
    void rule(const PdfDocument::RuleBlock& block);
    // Moves the next block down so that blocks of this height end at the foot of the page; does
    // nothing when they do not fit below what the page holds.
    void pushToFoot(qreal height);
    // Closes the last page; returns the number of pages.
    int finish();
    // How far the content has come down the first page; more than a page holds once the content
    // has gone on to another page.
    qreal heightOnFirstPage() const;

private:
    // Texts laid out one under the other at one width.
    struct Stack {
        std::vector<std::unique_ptr<QTextLayout>> layouts;
        QList<qreal> heights;
        qreal height = 0;
    };

    qreal mm(qreal millimetres) const;
    QMarginsF mm(const QMarginsF& millimetres) const;
    Stack stack(const QList<PdfDocument::TextBlock>& lines, qreal width) const;
    void drawStack(Stack& lines, const QList<PdfDocument::TextBlock>& blocks, QPointF origin,
                   const QRectF& clip);
    // A box's background (before its texts) and its ruling (after them).
    void fillBox(const QRectF& area, const BoxStyle& style);
    void ruleBox(const QRectF& area, const BoxStyle& style);
    static TextStyle cellStyle(const PdfTable& table, std::optional<qsizetype> bodyRow,
                               qsizetype column);
    QFont font(const TextStyle& style) const;
    void startPage();
    void drawSectionHeader();
    void endPage();
    void ensureRoom(qreal height);
    qreal textHeight(QTextLayout& layout, const QString& text, const TextStyle& style,
                     qreal width) const;
    void drawLayout(QTextLayout& layout, const TextStyle& style, QPointF origin,
                    const QRectF& clip);
    qreal flowLines(QTextLayout& layout, const TextStyle& style, qreal left, qreal firstLineExtent);
    // bodyRow is none for the header row.
    qreal tableRowHeight(const QStringList& cells, const QList<qreal>& widths,
                         const PdfTable& table, std::optional<qsizetype> bodyRow,
                         qreal padding) const;
    void drawTableRow(const QStringList& cells, const QList<qreal>& widths, const PdfTable& table,
                      std::optional<qsizetype> bodyRow, qreal height);

    QPainter* m_painter;
    QPagedPaintDevice& m_device;
    const PageSetup& m_setup;
    bool m_draw;
    PageFooter m_footer;
    int m_pageCount;
    QRectF m_content;
    qreal m_y = 0;
    int m_page = 0;
    bool m_pageHasContent = false;
    std::optional<PdfDocument::SectionBlock> m_section;
    bool m_drawingSectionHeader = false;
};

} // namespace velmora::documents
