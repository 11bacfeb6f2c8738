#pragma once

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

namespace velmora::test {

// The text of a PDF as pdftotext reads it (layout kept), or empty when it cannot be read.
QString pdfText(const QString& path);
// A word of a page and the box it takes, in points from the page's top left.
struct PdfWordBox {
    QString text;
    QRectF box;
};
// The words of the first page with their boxes, as pdftotext -bbox places them, in reading order;
// empty when the file cannot be read.
QList<PdfWordBox> pdfWordBoxes(const QString& path);
// The page count pdfinfo reports, or -1.
int pdfPageCount(const QString& path);
// The first page's width and height in points as pdfinfo reports them, rounded to whole points
// (A4 portrait is 595 x 842); an empty size when it cannot be read.
QSize pdfPageSize(const QString& path);
// True when pdffonts lists at least one font and every font it lists is embedded.
bool pdfFontsEmbedded(const QString& path);
// The value of one line of pdfinfo ("Title", "Creator", ...), empty when there is none.
QString pdfInfoField(const QString& path, const QString& field);
// The author and the title the document's XMP metadata name (dc:creator, dc:title), as pdfinfo
// reads them; empty when it has none.
QString pdfAuthor(const QString& path);
QString pdfMetadataTitle(const QString& path);

} // namespace velmora::test
