#pragma once

#include "platform/documents/pdf_document.h"

#include <QFont>
#include <QRectF>
#include <optional>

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
    // Closes the last page; returns the number of pages.
    int finish();

private:
    qreal mm(qreal millimetres) const;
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
    static const TextStyle& bodyStyleOf(const PdfTable& table, qsizetype column);
    qreal tableRowHeight(const QStringList& cells, const QList<qreal>& widths,
                         const PdfTable& table, bool header, qreal padding) const;
    void drawTableRow(const QStringList& cells, const QList<qreal>& widths, const PdfTable& table,
                      bool header, qreal height);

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
