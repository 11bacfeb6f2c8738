/*
 * Reads facts about a PDF by running the command-line tools pdftotext, pdfinfo and pdffonts and
 * parsing what they print. All of them run through one helper that answers an empty string on
 * failure, and each reader turns that into its own "nothing found" value, such as -1 pages or an
 * empty list. A missing tool therefore looks the same to a test as an unreadable file.
 */
#include "tests/support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace velmora::test {

// Waits up to 30 seconds. A program that cannot be started, runs too long or exits with a code
// other than 0 gives an empty string, and its error output is not passed on.
static QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path) {
    // The final "-" sends the text to standard output, where runTool reads it, instead of to a
    // file beside the PDF.
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QList<PdfWordBox> pdfWordBoxes(const QString& path) {
    // Both page limits are 1, so words on later pages are not in the list.
    const QString page =
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    QList<PdfWordBox> words;
    QXmlStreamReader xml(page);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("word"))
            continue;
        const auto at = [&](const char* name) {
            return xml.attributes().value(QLatin1String(name)).toDouble();
        };
        // The attributes must be read before readElementText(), which moves the reader on to the
        // word's end tag. A word from (72, 90) to (120, 102) becomes a box 48 wide and 12 high.
        const QPointF topLeft(at("xMin"), at("yMin"));
        const QPointF bottomRight(at("xMax"), at("yMax"));
        words.append({xml.readElementText(), QRectF(topLeft, bottomRight)});
    }
    return words;
}

int pdfPageCount(const QString& path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // MultilineOption lets "^" match at the start of any line, as the count stands in the middle
    // of the report. "Pages:   3" gives 3.
    const auto match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSize pdfPageSize(const QString& path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const auto match =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                           QRegularExpression::MultilineOption)
            .match(info);
    if (!match.hasMatch())
        return {};
    // Rounds to whole points: "595.276 x 841.89 pts" gives 595 by 842.
    return {qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble())};
}

bool pdfFontsEmbedded(const QString& path) {
    // Two header lines, then one line per font whose "emb" column follows its type and encoding.
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fewer than three lines means no font is listed or the tool failed, and neither counts as
    // embedded.
    if (lines.size() < 3)
        return false;
    // The header tells where the column begins, and the same three characters of each font line
    // are compared. A single "no" makes the whole answer false.
    const qsizetype column = lines.first().indexOf(QStringLiteral("emb"));
    for (qsizetype index = 2; index < lines.size(); ++index) {
        if (lines.at(index).mid(column, 3) != QLatin1String("yes"))
            return false;
    }
    return column >= 0;
}

QString pdfInfoField(const QString& path, const QString& field) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // The gap after the colon allows spaces and tabs but no line break. With "\s*" an empty
    // "Title:" would run on and take the next line as its value. The field name is escaped, so its
    // characters are matched literally.
    const auto match =
        QRegularExpression(
            QStringLiteral("^%1:[ \\t]*(.*)$").arg(QRegularExpression::escape(field)),
            QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The first list item of a Dublin Core property of the XMP metadata, read as XML.
static QString metadataValue(const QString& path, const QString& property) {
    const QString packet = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    QXmlStreamReader xml(packet);
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    // Other properties keep their values in "li" elements too, so an item counts only after the
    // wanted property has begun. The property is matched by namespace, whatever prefix the file
    // uses.
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == dc && xml.name() == property)
            inside = true;
        else if (inside && xml.isStartElement() && xml.name() == QLatin1String("li"))
            return xml.readElementText();
    }
    return {};
}

// XMP stores a document's author as the Dublin Core "creator", which is not the program that made
// the file.
QString pdfAuthor(const QString& path) {
    return metadataValue(path, QStringLiteral("creator"));
}

QString pdfMetadataTitle(const QString& path) {
    return metadataValue(path, QStringLiteral("title"));
}

} // namespace velmora::test
