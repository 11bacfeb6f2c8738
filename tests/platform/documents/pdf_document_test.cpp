/*
 * Builds documents in memory, writes the bytes of toPdf() to numbered files in a temporary folder
 * and judges them from outside. Text, page counts and information fields are read through the PDF
 * helpers, while page size, fonts and images come from the command line programs pdfinfo, pdffonts
 * and pdfimages. One test follows the offsets in the raw bytes instead, because a tolerant reader
 * would hide wrong ones.
 */
#include "platform/documents/pdf_document.h"
#include "platform/documents/remote_image.h"
#include "tests/support/pdf_text.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::documents;

namespace {

// Runs a program for up to 30 seconds and returns its standard output alone. A program that is
// missing or fails to start gives an empty string, so the failure appears in the caller's
// expectation and not here.
QString tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfDocumentTest : public ::testing::Test {
protected:
    // Writes one PDF and returns its path. Each call takes the next number (doc0.pdf, doc1.pdf),
    // so a test may hold several files. The file is closed when the function returns, before any
    // tool opens it.
    QString write(const QByteArray& pdf) {
        const QString path = m_folder.filePath(QStringLiteral("doc%1.pdf").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

private:
    // GoogleTest makes a new fixture for each test, so the numbering starts again at 0 and the
    // folder is removed with the fixture.
    QTemporaryDir m_folder;
    int m_count = 0;
};

// Encodes a 40 by 20 picture of one colour. The format is the name Qt's image writers go by, so
// WEBP needs its plugin to be installed.
QByteArray encoded(const char* format, QColor colour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST_F(PdfDocumentTest, MultiPageTableRepeatsItsHeaderAndCountsPages) {
    PdfDocument document;
    document.addBand(QStringLiteral("Class list — Basic 7"), QColor(0x1E3A8A),
                     TextStyle{14, true, Qt::white});
    document.addText(QStringLiteral("Ghanaian letters: ɛ ɔ ŋ Ɛ Ɔ Ŋ"), TextStyle{11, true});
    document.addSpacing(4);
    PdfTable table;
    table.headers = {"No.", "Learner name", "Score"};
    table.columnWeights = {1, 5, 2};
    table.alignments = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight};
    // 150 rows are meant to fill at least three pages. The score is the number's last two digits
    // as a value: row 77 gives 77, row 150 gives 50.
    for (int i = 1; i <= 150; ++i)
        table.rows.append({QString::number(i), QStringLiteral("Learner %1 Ɔsei").arg(i),
                           QString::number(i % 100)});
    document.addTable(table);
    document.setFooter(PdfDocument::pageOfFooter());
    document.setTitle(QStringLiteral("Class list"));
    const QString path = write(document.toPdf());

    const int pages = velmora::test::pdfPageCount(path);
    ASSERT_GE(pages, 3);
    // A form feed ends each page in the extracted text, so the empty piece after the last one is
    // dropped. The size is asserted next because the loop indexes by page number.
    const QStringList pageTexts = velmora::test::pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(pageTexts[page].contains("Learner name"));
        // The footer names the total on the first page already, so it depends on a count known
        // only once the whole document is laid out.
        EXPECT_TRUE(
            pageTexts[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)));
    }
    const QString all = pageTexts.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Ghanaian letters: ɛ ɔ ŋ Ɛ Ɔ Ŋ")));
    EXPECT_TRUE(all.contains(QStringLiteral("Learner 1 Ɔsei")));
    EXPECT_TRUE(all.contains(QStringLiteral("Learner 150 Ɔsei")));
    // Exactly one match shows that a row is not drawn a second time when the table continues on
    // another page.
    EXPECT_EQ(all.count(QStringLiteral("Learner 77 Ɔsei")), 1);

    const QString fonts = tool("pdffonts", {path});
    // Embedded subsets are listed with a prefix before the font's name, so the pattern is not tied
    // to the start of the line. The dot does not cross line ends, which keeps "yes" on the same
    // font's line.
    EXPECT_TRUE(fonts.contains(QRegularExpression("NotoSans-Regular\\s.*yes")));
    EXPECT_TRUE(fonts.contains(QRegularExpression("NotoSans-Bold\\s.*yes")));
}

TEST_F(PdfDocumentTest, CarriesItsOwnNotoSansFaces) {
    // Paths starting with ":/" are Qt resources built into the program, so the faces do not depend
    // on the fonts installed on the machine.
    EXPECT_TRUE(QFile::exists(":/velmora/fonts/NotoSans-Regular.ttf"));
    EXPECT_TRUE(QFile::exists(":/velmora/fonts/NotoSans-Bold.ttf"));
    EXPECT_EQ(documentFontFamily(), "Noto Sans");
}

TEST_F(PdfDocumentTest, WrapsClipsAndUsesThePageFormat) {
    PageSetup setup;
    setup.pageSize = QPageSize(QPageSize::A5);
    setup.orientation = QPageLayout::Landscape;
    setup.borderColor = Qt::darkGreen;
    PdfDocument document(setup);
    // The long paragraph has to wrap without losing its last word, while the second text, held to
    // one line by maxLines, has to lose its own.
    const QString paragraph = QStringLiteral("word ").repeated(120) + QStringLiteral("LASTWORD");
    document.addText(paragraph);
    TextStyle oneLine;
    oneLine.maxLines = 1;
    document.addText(QStringLiteral("shown ").repeated(60) + QStringLiteral("CLIPPEDTAIL"),
                     oneLine);
    const QString path = write(document.toPdf());

    // A5 is 148 by 210 mm, which on its side is about 595 by 420 points. The pattern leaves room
    // for rounding and decimals.
    EXPECT_TRUE(
        tool("pdfinfo", {path})
            .contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 42\\d(\\.\\d+)? pts")));
    const QString text = velmora::test::pdfText(path);
    EXPECT_TRUE(text.contains("LASTWORD"));
    EXPECT_GE(text.split(u'\n').filter("word").size(), 3);
    EXPECT_TRUE(text.contains("shown"));
    EXPECT_FALSE(text.contains("CLIPPEDTAIL"));
}

TEST_F(PdfDocumentTest, OnlyATitledDocumentCarriesItsTitleAuthorAndCreator) {
    PdfDocument document;
    document.addText(QStringLiteral("Body"));
    // The same document is written three times with a new title each time. The empty title comes
    // last, so it also shows that clearing a title removes the author and creator written before.
    // The & and < of the second title have to read back unchanged.
    const struct {
        QString title;
        QString maker;
    } cases[] = {
        {QStringLiteral("Basic 7 class list"), QStringLiteral("Velmora")},
        {QStringLiteral("Fee Statement - Ama & Kofi <Mensah>"), QStringLiteral("Velmora")},
        {{}, {}},
    };
    for (const auto& c : cases) {
        document.setTitle(c.title);
        const QString path = write(document.toPdf());
        EXPECT_EQ(velmora::test::pdfInfoField(path, QStringLiteral("Title")), c.title);
        EXPECT_EQ(velmora::test::pdfInfoField(path, QStringLiteral("Author")), c.maker);
        EXPECT_EQ(velmora::test::pdfInfoField(path, QStringLiteral("Creator")), c.maker);
        EXPECT_EQ(velmora::test::pdfAuthor(path), c.maker);
        EXPECT_EQ(velmora::test::pdfMetadataTitle(path), c.title);
    }
}

// The author joins the document information once the writer has finished, as an update at the
// end of the file: its cross-reference section gives where the information object now starts and
// its trailer where the section before it starts, so a reader that goes by those offsets alone
// (and does not search the file) finds both.
TEST_F(PdfDocumentTest, TheAuthorIsAnUpdateWhoseOffsetsHold) {
    PdfDocument document;
    document.addText(QStringLiteral("Body"));
    document.setTitle(QStringLiteral("Payslip - Ɛsi Ŋkansa"));
    const QByteArray pdf = document.toPdf();
    // The last "startxref" belongs to the update, an earlier one to the file before it. Adding 9
    // skips the word itself, leaving the offset on the next line.
    const qsizetype xrefAt =
        pdf.mid(pdf.lastIndexOf("startxref") + 9).trimmed().split('\n').first().toLongLong();
    const QList<QByteArray> update = pdf.mid(xrefAt).split('\n');
    ASSERT_GE(update.size(), 4);
    ASSERT_EQ(update.at(0), "xref");
    // The line after "xref" gives the first object number and a count, so "12 1" yields 12. The
    // entry below it opens with a ten-digit offset: "0000004321 00000 n" yields 4321.
    const QByteArray object = update.at(1).split(' ').first();
    const qsizetype objectAt = update.at(2).left(10).toLongLong();
    const QByteArray information = pdf.mid(objectAt, pdf.indexOf("endobj", objectAt) - objectAt);
    EXPECT_TRUE(information.startsWith(object + " 0 obj\n"));
    EXPECT_TRUE(information.contains("/Author <FEFF00560065006C006D006F00720061>"));
    const auto previous = QRegularExpression(QStringLiteral("/Prev (\\d+)"))
                              .match(QString::fromLatin1(pdf.mid(xrefAt)));
    ASSERT_TRUE(previous.hasMatch());
    // The section that /Prev leads to has to begin at object 0, as a complete table does, whereas
    // the update's own section begins at the information object.
    EXPECT_TRUE(pdf.mid(previous.captured(1).toLongLong()).startsWith("xref\n0 "));
}

TEST_F(PdfDocumentTest, EmbedsPngJpegAndWebpAndLeavesOutWhatIsNoImage) {
    PdfDocument document;
    // Counts the pictures that really decoded, so the number listed in the file is compared with
    // what was put in.
    int images = 0;
    for (const char* format : {"PNG", "JPEG", "WEBP"}) {
        const QImage image = decodeDocumentImage(encoded(format, Qt::red));
        EXPECT_FALSE(image.isNull()) << format;
        images += image.isNull() ? 0 : 1;
        document.addImage(image, 30, Qt::AlignHCenter);
    }
    // These bytes are a real picture, but BMP is not among the formats taken, so the result is
    // null just as for plain text.
    EXPECT_TRUE(decodeDocumentImage(encoded("BMP", Qt::blue)).isNull());
    EXPECT_TRUE(decodeDocumentImage("not an image").isNull());
    // Adding a null image must leave no picture behind and must not keep the text after it from
    // appearing.
    document.addImage(decodeDocumentImage("not an image"), 30);
    document.addText("after the pictures");
    const QString path = write(document.toPdf());
    // pdfimages prints two heading lines before its list, and mid(2) drops them.
    const QStringList listed =
        tool("pdfimages", {"-list", path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(listed.size(), images);
    EXPECT_TRUE(velmora::test::pdfText(path).contains("after the pictures"));
}

TEST_F(PdfDocumentTest, ClipsARowTallerThanAPageAndBreaksOnRequest) {
    PdfDocument document;
    PdfTable table;
    table.headers = {"Comment"};
    // 400 lines do not fit on one page. The row is cut at the end of page 1 and not continued, so
    // TAILEND is lost; "next row" opens page 2 under a repeated header, and the requested break
    // puts the last text on page 3.
    table.rows = {{QStringLiteral("line\n").repeated(400) + "TAILEND"}, {"next row"}};
    document.addTable(table);
    document.addPageBreak();
    document.addText("on its own page");
    const QString path = write(document.toPdf());
    const QStringList pages = velmora::test::pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages.join("").contains("TAILEND"));
    EXPECT_TRUE(pages[1].contains("next row"));
    EXPECT_TRUE(pages[1].contains("Comment"));
    EXPECT_TRUE(pages[2].contains("on its own page"));
}
