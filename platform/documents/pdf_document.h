#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QPagedPaintDevice;

namespace velmora::documents {

struct PageSetup {
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(15, 15, 15, 15);
    // A frame drawn along the margins of every page; none when invalid.
    QColor borderColor;
    qreal borderWidthMm = 0.5;
    // Room between the frame and the content, on every side.
    qreal framePaddingMm = 0;
};

struct TextStyle {
    qreal pointSize = 10;
    bool bold = false;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Lines beyond this many are clipped; 0 lets the text take the lines it needs.
    int maxLines = 0;
    // Space before the text, from the left edge of the content.
    qreal indentMm = 0;
    // Space above the text.
    qreal spaceAboveMm = 0;
};

// The frame of a boxed block: its ruling and the room between the ruling and the text.
struct BoxStyle {
    QColor borderColor = Qt::black; // no ruling when invalid
    qreal borderWidthMm = 0.2;
    QMarginsF paddingMm = QMarginsF(2, 2, 2, 2);
    QColor fill; // none when invalid
};

// A table whose header row repeats at the top of every page it continues on (unless told not
// to). A row taller than a page is clipped to the page.
struct PdfTable {
    QStringList headers; // none: no header row
    QList<QStringList> rows;
    // Relative column widths; equal widths when empty.
    QList<qreal> columnWeights;
    // Per column; left aligned when missing.
    QList<Qt::Alignment> alignments;
    TextStyle headerStyle{9, true};
    TextStyle bodyStyle{9};
    // Per column, the style of its body cells; bodyStyle for a column without one.
    QList<TextStyle> columnStyles;
    QColor headerFill = QColor(0xD9E1F2);
    QColor borderColor = QColor(0x808080);
    qreal borderWidthMm = 0.2;
    qreal cellPaddingMm = 1.2;
    // When set, every header cell is placed so; else each takes its column's alignment.
    std::optional<Qt::Alignment> headerAlignment;
    bool repeatHeader = true;
    // By body row index: the style of every cell of that row (alignment still by column), and
    // the row's background.
    QMap<qsizetype, TextStyle> rowStyles;
    QMap<qsizetype, QColor> rowFills;
};

// Lays content out top to bottom on pages of one format, in Noto Sans (regular and bold, which
// the library embeds), breaking pages where the content needs it. Two passes: the first counts
// the pages so that footers can say "Page N of M".
class PdfDocument {
public:
    using Footer = std::function<QString(int page, int pageCount)>;
    struct TextBlock {
        QString text;
        TextStyle style;
    };
    // A picture scaled to fit pictureMm, centred in a slot at the left; the lines stand centred
    // between that slot and an equally wide empty one at the right, so in the middle of the
    // content. A null picture leaves its slot empty.
    struct LetterheadBlock {
        QImage picture;
        QSizeF pictureMm;
        qreal slotWidthMm;
        QList<TextBlock> lines;
    };
    struct BandBlock {
        QString text;
        QColor fill;
        TextStyle style;
        qreal paddingMm = 2;
    };
    struct SpacingBlock {
        qreal mm;
    };
    // What a section's header may hold.
    using HeaderPart = std::variant<TextBlock, LetterheadBlock, BandBlock, SpacingBlock>;

    explicit PdfDocument(PageSetup setup = {});

    void addText(const QString& text, const TextStyle& style = {});
    // Two texts side by side, both from the top: main takes the width that side and the gap
    // leave and flows on over pages; side keeps its natural width at the right edge.
    void addTextRow(const QString& main, const TextStyle& mainStyle, const QString& side,
                    const TextStyle& sideStyle, qreal gapMm);
    // Texts one under the other inside a ruled box as wide as the content; kept on one page.
    void addBox(const QList<TextBlock>& lines, const BoxStyle& style = {});
    // Two texts on one line inside a ruled box as wide as the content, one at its left and one at
    // its right, centred on each other's height; kept on one page.
    void addSplitBox(const TextBlock& left, const TextBlock& right, const BoxStyle& style = {});
    // Boxes of equal width and height side by side across the content, gapMm apart, each with
    // its texts one under the other; kept on one page.
    void addBoxes(const QList<QList<TextBlock>>& boxes, const BoxStyle& style, qreal gapMm);
    // A coloured band across the content width with text inside it.
    void addBand(const QString& text, const QColor& fill, const TextStyle& style = {},
                 qreal paddingMm = 2);
    void addLetterhead(const LetterheadBlock& letterhead);
    // A line across the content.
    void addRule(const QColor& colour, qreal widthMm);
    // Scaled to widthMm (at most the content width); a null image adds nothing, so a logo that
    // could not be fetched is simply left out.
    void addImage(const QImage& image, qreal widthMm, Qt::Alignment alignment = Qt::AlignLeft);
    void addTable(const PdfTable& table);
    void addSpacing(qreal mm);
    // Moves what follows down, so that the last block ends at the foot of the page, when all of
    // it fits on the current page.
    void pushToFoot();
    void addPageBreak();
    // Starts a section on a new page (on the current one while it is still empty) whose header
    // lines, then a gap, are drawn at the top of each of its pages.
    void startSection(const QList<TextBlock>& header, qreal gapMm);
    void startSection(const QList<HeaderPart>& header, qreal gapMm);
    // The footer's text is placed by the style's alignment; a leading text, when given, stands
    // at the left edge in the same style.
    void setFooter(Footer footer,
                   const TextStyle& style = {8, false, QColor(0x555555), Qt::AlignHCenter},
                   const QString& leading = {});

    // "Page N of M".
    static Footer pageOfFooter();

    // The document's title, which its PDF and its print job carry; a titled document also names
    // Velmora as its author and creator (see describedPdf), an untitled one neither.
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }

    QByteArray toPdf() const;
    // Renders onto a paged device such as a printer (print dialog or on-screen preview), using
    // the document's pages; a printer is set to print the full page first.
    void renderOnto(QPagedPaintDevice& device) const;
    const PageSetup& pageSetup() const { return m_setup; }

    struct ImageBlock {
        QImage image;
        qreal widthMm;
        Qt::Alignment alignment;
    };
    struct TextRowBlock {
        TextBlock main;
        TextBlock side;
        qreal gapMm;
    };
    struct BoxBlock {
        QList<TextBlock> lines;
        BoxStyle style;
    };
    struct SplitBoxBlock {
        TextBlock left;
        TextBlock right;
        BoxStyle style;
    };
    struct BoxesBlock {
        QList<QList<TextBlock>> boxes;
        BoxStyle style;
        qreal gapMm;
    };
    struct RuleBlock {
        QColor colour;
        qreal widthMm;
    };
    struct PushToFootBlock {};
    struct PageBreakBlock {};
    struct SectionBlock {
        QList<HeaderPart> header;
        qreal gapMm;
    };
    using Block = std::variant<TextBlock, BandBlock, ImageBlock, PdfTable, SpacingBlock,
                               PageBreakBlock, TextRowBlock, BoxBlock, SectionBlock, SplitBoxBlock,
                               BoxesBlock, LetterheadBlock, RuleBlock, PushToFootBlock>;

private:
    int render(QPagedPaintDevice& device, int pageCount, bool draw) const;
    // The height the blocks from index first on take from the top of a page of their own.
    qreal heightFrom(QPagedPaintDevice& device, size_t first) const;

    PageSetup m_setup;
    QString m_title;
    std::vector<Block> m_blocks;
    Footer m_footer;
    TextStyle m_footerStyle;
    QString m_footerLeading;
};

// The family name under which the embedded Noto Sans faces are registered.
QString documentFontFamily();

} // namespace velmora::documents
