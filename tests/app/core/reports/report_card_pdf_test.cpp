// Printed report cards read back with pdftotext, pdfinfo and pdffonts: one A4 page per learner
// with every value of its report map, the school's style, and placeholders where an image cannot
// be had.
#include "app/core/reports/report_card_painter.h"
#include "app/core/reports/report_card_pdf_service.h"
#include "app/core/reports/report_image_cache.h"
#include "platform/base/errors.h"
#include "platform/documents/remote_image.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::reports::ReportCardPdfService;

// Encodes a picture of one flat colour, so the bytes depend on the size alone. The cache test
// relies on this: each width gives another PNG and so another data address.
QByteArray pngBytes(int width = 40, int height = 50) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which therefore holds the whole PNG once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Packs the picture into the address itself, so a card can show it, or the cache load it, with no
// server involved.
QString dataAddress(const QByteArray& bytes) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Grade and remark are the same for each row, which is why the expected lines all end in "2", the
// position and "Very Good". The total is taken as given and not added up here, so callers pass one
// that agrees: 22.5 and 50.46 go with 72.96.
QJsonObject subjectRow(const QString& name, double sba, double exam, double total, int position) {
    return {{QStringLiteral("subject"), QJsonObject{{QStringLiteral("name"), name}}},
            {QStringLiteral("internal_score"), sba},
            {QStringLiteral("exam_score"), exam},
            {QStringLiteral("total_score"), total},
            {QStringLiteral("grade"), QStringLiteral("2")},
            {QStringLiteral("position"), position},
            {QStringLiteral("remark"), QStringLiteral("Very Good")}};
}

// A complete report map whose figures agree: 80 + 72.96 + 65 = 217.96, and a third of that is
// 72.6533. The string among the subjects stands where a row should be, and Science after it must
// still print. Details hold no headteacher's remarks, so that cell is expected to show a dash.
QJsonObject reportOf(const QString& learner, QJsonObject school = {}) {
    // Name and motto are written over whatever the caller put in `school`; its other keys, such as
    // the logo's address, are kept.
    school.insert(QStringLiteral("name"), QStringLiteral("Hill School"));
    school.insert(QStringLiteral("motto"), QStringLiteral("Knowledge is light"));
    return {
        {QStringLiteral("school"), school},
        {QStringLiteral("student"),
         QJsonObject{{QStringLiteral("full_name"), learner},
                     {QStringLiteral("gender"), QStringLiteral("Female")}}},
        {QStringLiteral("class"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Basic 7")}}},
        {QStringLiteral("term"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Term 1")},
                     {QStringLiteral("academic_years"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("2026/2027")}}}}},
        {QStringLiteral("subjects"),
         QJsonArray{subjectRow(QStringLiteral("English Language"), 24, 56, 80, 1),
                    subjectRow(QStringLiteral("Mathematics"), 22.5, 50.46, 72.96, 11),
                    QStringLiteral("not a row"),
                    subjectRow(QStringLiteral("Science"), 20, 45, 65, 22)}},
        {QStringLiteral("attendance"),
         QJsonObject{{QStringLiteral("present_days"), 58}, {QStringLiteral("school_days"), 62}}},
        {QStringLiteral("details"),
         QJsonObject{{QStringLiteral("conduct"), QStringLiteral("Polite")},
                     {QStringLiteral("attitude"), QStringLiteral("Positive")},
                     {QStringLiteral("arrears"), QStringLiteral("GH₵ 120")},
                     {QStringLiteral("class_teacher_remarks"), QStringLiteral("A steady term.")}}},
        {QStringLiteral("report_context"),
         QJsonObject{{QStringLiteral("no_on_roll"), 31},
                     {QStringLiteral("total_score"), 217.96},
                     {QStringLiteral("average_score"), 72.6533333},
                     {QStringLiteral("position_in_class"), 3},
                     {QStringLiteral("vacation_date"), QStringLiteral("2026-04-10")},
                     {QStringLiteral("reopening_date"), QStringLiteral("2026-05-05")}}},
    };
}

// What the PDF tools found in one saved document. The path is kept so that a test can put further
// questions to the file, which works while its temporary directory exists.
struct ReadBack {
    QString text;
    // Stays below any real page count until the file has been counted.
    int pages = -1;
    QString path;
};

// Saves the PDF and reads it back from disk. A second document under the same name in the same
// directory replaces the first, so a test that still needs the earlier file passes another name.
ReadBack readBack(const QByteArray& pdf, const QTemporaryDir& dir,
                  const QString& name = QStringLiteral("cards.pdf")) {
    ReadBack read;
    read.path = dir.filePath(name);
    QFile file(read.path);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes; the readers below open the file by its path and could
    // otherwise find it cut short.
    file.close();
    read.text = pdfText(read.path);
    read.pages = pdfPageCount(read.path);
    return read;
}

// Words of a line as pdftotext lays them out, with the runs of spaces between them made single.
QString squeezed(const QString& text) {
    // Works on a copy, since replace changes the string in place. Line breaks and form feeds are
    // left alone, so an expected phrase has to stand on one line and the text can still be split
    // into pages.
    return QString(text).replace(QRegularExpression(QStringLiteral("[ \\t]+")),
                                 QStringLiteral(" "));
}

// Builds the card twice from one map, first with the school's default style and then with fields
// hidden, and looks for label and value together so that a value in the wrong cell fails.
TEST(ReportCardPdf, OnePageOfEveryValueInTheSchoolsStyle) {
    const QTemporaryDir dir;
    const QString name = QStringLiteral("Ɛfua Ɔpɔku Ŋmɛ");
    const ReadBack card = readBack(runTask(ReportCardPdfService().build(reportOf(name))), dir);
    ASSERT_EQ(card.pages, 1);
    // A4 in whole points: 210 mm is 595.28 and 297 mm is 841.89, at 72 points to the inch.
    EXPECT_EQ(pdfPageSize(card.path), QSize(595, 842));
    EXPECT_TRUE(pdfFontsEmbedded(card.path));
    EXPECT_EQ(pdfInfoField(card.path, QStringLiteral("Title")),
              QStringLiteral("Velmora learner reports"));
    EXPECT_EQ(pdfInfoField(card.path, QStringLiteral("Author")), QStringLiteral("Velmora"));
    EXPECT_EQ(pdfAuthor(card.path), QStringLiteral("Velmora"));
    const QString text = squeezed(card.text);
    // The expected text shows the formatting as well as the values: 72.6533333 becomes 72.65, 24
    // gets no decimals, 2026-04-10 becomes April 10, 2026, and the school's name is put in
    // capitals while the motto keeps its case. Positions 1, 3, 11 and 22 cover the ordinals, 11
    // being the one that ends in 1 yet takes "th".
    for (const QString& expected : {
             name,
             QStringLiteral("GHANA EDUCATION SERVICE"),
             QStringLiteral("HILL SCHOOL"),
             QStringLiteral("Knowledge is light"),
             QStringLiteral("LEARNER'S ACADEMIC REPORT"),
             QStringLiteral("SBA /30 + Exams /70 = Total /100"),
             QStringLiteral("FEMALE"),
             QStringLiteral("April 10, 2026"),
             QStringLiteral("May 5, 2026"),
             QStringLiteral("POSITION IN CLASS: 3rd"),
             QStringLiteral("NO. ON ROLL: 31"),
             QStringLiteral("TOTAL SCORE: 217.96"),
             QStringLiteral("AVERAGE SCORE: 72.65"),
             QStringLiteral("ENGLISH LANGUAGE 24 56 80 2 1st Very Good"),
             QStringLiteral("MATHEMATICS 22.5 50.46 72.96 2 11th Very Good"),
             QStringLiteral("SCIENCE 20 45 65 2 22nd Very Good"),
             QStringLiteral("ATTENDANCE: 58 OUT OF 62"),
             QStringLiteral("CONDUCT: Polite ATTITUDE: Positive"),
             QStringLiteral("ARREARS TO PAY: GH₵ 120"),
             QStringLiteral("CLASS TEACHER'S REMARKS: A steady term."),
             QStringLiteral("HEADTEACHER'S REMARKS: -"),
             QStringLiteral("HEADTEACHER'S SIGN:"),
         })
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected) << "\n" << qPrintable(text);

    // Hidden fields leave their cells empty; the remarks are never hidden.
    QJsonObject hidden = reportOf(name);
    // toObject gives a copy, so the edited school has to be inserted into the report again below.
    QJsonObject school = hidden.value(QStringLiteral("school")).toObject();
    // The arrears preference is the string "false" and not the boolean. It must not hide anything,
    // and the arrears are expected on the card further down.
    school.insert(QStringLiteral("report_preferences"),
                  QJsonObject{{QStringLiteral("show_conduct"), false},
                              {QStringLiteral("show_attendance"), false},
                              {QStringLiteral("show_arrears"), QStringLiteral("false")}});
    hidden.insert(QStringLiteral("school"), school);
    const QString styled = squeezed(
        readBack(runTask(ReportCardPdfService().build(hidden)), dir, QStringLiteral("h.pdf")).text);
    // Label and value are looked for separately, since hiding just one of them would leave a stray
    // word in the cell.
    EXPECT_FALSE(styled.contains(QStringLiteral("CONDUCT:")));
    EXPECT_FALSE(styled.contains(QStringLiteral("Polite")));
    EXPECT_FALSE(styled.contains(QStringLiteral("ATTENDANCE:")));
    EXPECT_FALSE(styled.contains(QStringLiteral("OUT OF")));
    // Attitude shares its line with conduct, so hiding the one must leave the other standing.
    EXPECT_TRUE(styled.contains(QStringLiteral("ATTITUDE: Positive")));
    EXPECT_TRUE(styled.contains(QStringLiteral("ARREARS TO PAY: GH₵ 120")));
    EXPECT_TRUE(styled.contains(QStringLiteral("CLASS TEACHER'S REMARKS: A steady term.")));
}

// The card of the report map drawn on a picture of an A4 page at 150 dots per inch.
QImage drawnCard(const QJsonObject& report) {
    // 210 by 297 mm at 150 dots per inch is 1240 by 1754 pixels, and 150 dots per inch is 5906 per
    // metre.
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);
    // A new QImage holds undefined pixels. Without the fill, two drawings of the same card could
    // differ where nothing was painted.
    page.fill(Qt::white);
    QPainter painter(&page);
    // Turns points into pixels: the page's width of 595 points times 150/72 is about 1240.
    painter.scale(150.0 / 72, 150.0 / 72);
    app::reports::paintReportCard(painter, {report, {}, {}});
    // The painter refers to the local image, so it has to finish before the image is returned.
    painter.end();
    return page;
}

// Names of Yoruba, Igbo, Ewe and Akan learners are typed with letters that hold their marks (Ẹ,
// Ṅ, Ẽ) or as base letters followed by combining marks: the card prints them alike, pixel for
// pixel, each letter and each mark in its place, and reads them back as typed whole.
TEST(ReportCardPdf, ANameTypedWithCombiningMarksPrintsAsTheNameTypedWhole) {
    // Some of these letters, such as Ɛ̃ and Ẹ̀, have no single code point. Even the composed form
    // therefore keeps a few combining marks, and both drawings have to place marks.
    const QString name = QStringLiteral("Ẹ̀kọ́ Ṅnamdi Ẽdem Ɛ̃kuwa Ńnàmdị̀ Kofi");
    // Puts the name in two places, the learner's name and the class teacher's remarks, so that
    // both are compared in the given form.
    const auto typed = [&](QString::NormalizationForm form) {
        QJsonObject report = reportOf(name.normalized(form));
        QJsonObject details = report.value(QStringLiteral("details")).toObject();
        details.insert(QStringLiteral("class_teacher_remarks"), name.normalized(form));
        report.insert(QStringLiteral("details"), details);
        return report;
    };
    // Form C joins a letter and its mark where a single code point exists, and form D splits them:
    // Ẽ is one code point in the first and E plus a tilde in the second.
    const QImage whole = drawnCard(typed(QString::NormalizationForm_C));
    const QImage apart = drawnCard(typed(QString::NormalizationForm_D));
    EXPECT_TRUE(whole == apart) << "the card of the name typed with combining marks differs";

    const QTemporaryDir dir;
    // The document is made from the split form, while the words looked for are written whole. Ṅ
    // and Ẽ are letters that have a single code point.
    const QString text = squeezed(
        readBack(runTask(ReportCardPdfService().build(typed(QString::NormalizationForm_D))), dir)
            .text);
    // "Kofi" keeps its four letters (no ligature joins f and i).
    for (const QString& word :
         {QStringLiteral("Ṅnamdi"), QStringLiteral("Ẽdem"), QStringLiteral("Kofi")})
        EXPECT_TRUE(text.contains(word)) << qPrintable(word) << "\n" << qPrintable(text);
}

// A class's name stands whole: each of its words, once and in order, right of "CLASS:", left of
// the second column's labels and between the rows above and below it, however long the name.
TEST(ReportCardPdf, ALongClassNameStandsWholeInItsBox) {
    // Each round writes the same file again, so the word boxes are read before the next class name
    // is tried.
    const QTemporaryDir dir;
    for (const QString& className :
         {QStringLiteral("Basic 7"),
          QStringLiteral("Basic 7 Gold Stream, Morning Session of Adenta Annex"),
          QStringLiteral("Junior High School Form Two Gold Stream, Afternoon Session of the "
                         "Adenta-Madina Annex Campus")}) {
        SCOPED_TRACE(qPrintable(className));
        QJsonObject report = reportOf(QStringLiteral("Ama Mensah"));
        report.insert(QStringLiteral("class"), QJsonObject{{QStringLiteral("name"), className}});
        const ReadBack card = readBack(runTask(ReportCardPdfService().build(report)), dir);
        const QList<PdfWordBox> words = pdfWordBoxes(card.path);
        // Takes the first word equal to the text, so "LEARNER:" does not match the "LEARNER'S" of
        // the title. A missing word is recorded as a failure and gives an empty box, and the
        // checks after it still run.
        const auto find = [&](const QString& text) {
            for (const PdfWordBox& word : words)
                if (word.text == text)
                    return word.box;
            ADD_FAILURE() << "no word " << qPrintable(text);
            return QRectF();
        };
        const QRectF label = find(QStringLiteral("CLASS:"));
        // "NO." opens the label "NO. ON ROLL:", the second column's label in this part of the
        // card.
        const QRectF secondColumn = find(QStringLiteral("NO."));
        const QRectF above = find(QStringLiteral("LEARNER:"));
        const QRectF below = find(QStringLiteral("GENDER:"));
        const QStringList expected = className.split(QLatin1Char(' '));
        // Gathers the class name's words from the whole card, not just from the box, so a word
        // printed twice or astray is caught. Case counts: "School" in the longest name does not
        // pick up the "SCHOOL" of the heading.
        QList<PdfWordBox> found;
        for (const PdfWordBox& word : words)
            if (expected.contains(word.text))
                found.append(word);
        // Reading order: tops less than one unit apart count as the same line and go left to
        // right, otherwise the higher word comes first. This holds while the lines of a wrapped
        // name are at least one unit apart.
        std::sort(found.begin(), found.end(), [](const PdfWordBox& a, const PdfWordBox& b) {
            return std::abs(a.box.top() - b.box.top()) < 1 ? a.box.left() < b.box.left()
                                                           : a.box.top() < b.box.top();
        });
        QStringList read;
        for (const PdfWordBox& word : found) {
            read.append(word.text);
            EXPECT_GE(word.box.left(), label.right()) << qPrintable(word.text);
            EXPECT_LE(word.box.right(), secondColumn.left()) << qPrintable(word.text);
            // Tops grow down the page, so a word must begin at or below the bottom of the row
            // above.
            EXPECT_GE(word.box.top(), above.bottom()) << qPrintable(word.text);
            EXPECT_LE(word.box.bottom(), below.top()) << qPrintable(word.text);
        }
        // One comparison covers a word that is lost, doubled or out of order, wherever the name
        // was wrapped.
        EXPECT_EQ(read.join(QLatin1Char(' ')), className);
    }
}

// Three maps go into one batch: an ordinary one, one with too many subjects, and one whose school
// is a string and which has no other part.
TEST(ReportCardPdf, BatchesKeepOrderFitEveryCardOnItsPageAndRefuseNone) {
    const QTemporaryDir dir;
    QJsonObject crowded = reportOf(QStringLiteral("Kofi Boateng"));
    QJsonArray subjects;
    // Numbers are padded to two digits, giving "Subject 01" to "Subject 20". The same padding
    // builds the expected lines below.
    for (int index = 1; index <= 20; ++index)
        subjects.append(subjectRow(QStringLiteral("Subject %1").arg(index, 2, 10, QLatin1Char('0')),
                                   20, 50, 70, index));
    // Replaces the usual subjects, so the card has exactly these twenty rows.
    crowded.insert(QStringLiteral("subjects"), subjects);
    const QJsonArray reports{reportOf(QStringLiteral("Ama Mensah")), crowded,
                             QJsonObject{{QStringLiteral("school"), QStringLiteral("not a map")}}};
    const ReadBack batch = readBack(runTask(ReportCardPdfService().buildBatch(reports)), dir);
    ASSERT_EQ(batch.pages, 3);
    const QString text = squeezed(batch.text);
    const QStringList pages = text.split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split may leave an empty piece after the
    // last page; hence at least three and not exactly three. It also guards the at() calls below.
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Ama Mensah")));
    // Twenty subjects make the card taller than the page: it is scaled down, not cut.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Kofi Boateng")));
    for (int index = 1; index <= 20; ++index)
        EXPECT_TRUE(pages.at(1).contains(
            QStringLiteral("SUBJECT %1 20 50 70").arg(index, 2, 10, QLatin1Char('0'))))
            << index;
    // The signature label must share the page with all twenty rows, so more than the table has to
    // fit.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("HEADTEACHER'S SIGN:")));
    // A map without its parts prints dashes and both placeholders.
    for (const QString& expected :
         {QStringLiteral("SCHOOL"), QStringLiteral("LOGO"), QStringLiteral("PHOTO"),
          QStringLiteral("NAME OF LEARNER: -"), QStringLiteral("TOTAL SCORE: -"),
          QStringLiteral("POSITION IN CLASS: -"), QStringLiteral("VACATION DATE: -"),
          QStringLiteral("ATTENDANCE: - OUT OF -"), QStringLiteral("REMARKS")})
        EXPECT_TRUE(pages.at(2).contains(expected)) << qPrintable(expected);

    // An empty batch is an error, unlike a batch that holds an empty-looking map, which still gets
    // its page. The failure line is reached when nothing is thrown, and an exception of another
    // type would fail the test by itself.
    try {
        runTask(ReportCardPdfService().buildBatch(QJsonArray()));
        ADD_FAILURE() << "an empty batch makes no document";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Select at least one ready report."));
    }
}

TEST(ReportCardPdf, ImagesAreFetchedOncePerDocumentOrLeftAsPlaceholders) {
    const QTemporaryDir dir;
    LocalHttpServer server;
    const QByteArray png = pngBytes();
    // One byte more than the cap, the smallest size that has to be refused.
    const QByteArray oversized(documents::maxRemoteImageBytes + 1, 'x');
    // The beginning of the path picks the answer, and any other path gets the good picture. The
    // huge and broken answers both have status 200 and an image type, so the refusal has to come
    // from the size or the content.
    server.setHandler([&](const RecordedRequest& request) -> FakeReply {
        if (request.target.startsWith("/missing"))
            return {404, "gone"};
        if (request.target.startsWith("/huge"))
            return {200, oversized, {{"Content-Type", "image/png"}}};
        if (request.target.startsWith("/broken"))
            return {200, "not an image", {{"Content-Type", "image/png"}}};
        return {200, png, {{"Content-Type", "image/png"}}};
    });
    // Logo and photo are JSON values and not strings, so that a case can also pass null. The logo
    // goes in through the school's map, the photo into the learner's.
    const auto withImages = [&](const QString& learner, const QJsonValue& logo,
                                const QJsonValue& photo) {
        QJsonObject report = reportOf(learner, {{QStringLiteral("logo_url"), logo}});
        QJsonObject student = report.value(QStringLiteral("student")).toObject();
        student.insert(QStringLiteral("photo_signed_url"), photo);
        report.insert(QStringLiteral("student"), student);
        return report;
    };
    const QString logo = server.url(QStringLiteral("/logo.png")).toString();

    // Two learners of one school: the logo once, each photo once, the pages in the given order.
    const QJsonArray pair{withImages(QStringLiteral("Ama Mensah"), logo,
                                     server.url(QStringLiteral("/ama.png")).toString()),
                          withImages(QStringLiteral("Kofi Boateng"), logo,
                                     server.url(QStringLiteral("/kofi.png")).toString())};
    const ReadBack both = readBack(runTask(ReportCardPdfService().buildBatch(pair)), dir);
    ASSERT_EQ(both.pages, 2);
    EXPECT_LT(both.text.indexOf(QStringLiteral("Ama Mensah")),
              both.text.indexOf(QStringLiteral("Kofi Boateng")));
    // "PHOTO" and "LOGO" are printed in the placeholders, so their absence means that both cards
    // show their pictures.
    EXPECT_FALSE(both.text.contains(QStringLiteral("PHOTO")));
    EXPECT_FALSE(both.text.contains(QStringLiteral("LOGO")));
    QStringList targets;
    for (const RecordedRequest& request : server.requests())
        targets.append(QString::fromLatin1(request.target));
    // Exact equality checks number and order together: a second fetch of the shared logo would
    // make four requests instead of three.
    EXPECT_EQ(targets, QStringList({"/logo.png", "/ama.png", "/kofi.png"}));

    // Every kind of failed image leaves its placeholder and the rest of the card as it was.
    struct Case {
        // Names the case in failure messages and also its PDF, so each case keeps a file of its
        // own.
        const char* what;
        QJsonValue logo;
        QJsonValue photo;
        // Whether the picture is expected on the card; false means its placeholder's label must be
        // there instead.
        bool logoShown;
        bool photoShown;
    };
    // The cases cover answers from the server, a refused connection and addresses that carry their
    // data inline. Values that give no picture are mixed in as photos: null, blanks, and a data
    // address without the comma that should precede its data. "@@@" has no character of the base64
    // alphabet. The inline photo is wider than it is tall, unlike the default picture.
    const Case cases[] = {
        {"not found", server.url(QStringLiteral("/missing.png")).toString(),
         server.url(QStringLiteral("/missing-photo.png")).toString(), false, false},
        {"over the size cap", server.url(QStringLiteral("/huge.png")).toString(), QJsonValue(),
         false, false},
        {"not an image", server.url(QStringLiteral("/broken.png")).toString(), QStringLiteral("  "),
         false, false},
        {"nothing listens", LocalHttpServer::unreachableUrl(QStringLiteral("/logo.png")).toString(),
         QStringLiteral("file:///etc/hostname"), false, false},
        {"inline images", dataAddress(png), dataAddress(pngBytes(300, 200)), true, true},
        {"broken inline", QStringLiteral("data:image/png;base64,@@@"),
         QStringLiteral("data:image/png;base64"), false, false},
        {"inline over the size cap", dataAddress(oversized), QJsonValue(), false, false},
    };
    for (const Case& c : cases) {
        const QByteArray pdf = runTask(
            ReportCardPdfService().build(withImages(QStringLiteral("Esi Owusu"), c.logo, c.photo)));
        const ReadBack card = readBack(pdf, dir, QStringLiteral("%1.pdf").arg(c.what));
        EXPECT_EQ(card.pages, 1) << c.what;
        // The label must be present exactly when the picture is not, so one line checks both kinds
        // of case.
        EXPECT_EQ(card.text.contains(QStringLiteral("LOGO")), !c.logoShown) << c.what;
        EXPECT_EQ(card.text.contains(QStringLiteral("PHOTO")), !c.photoShown) << c.what;
        // A row from the middle of the card shows that a failed picture did not stop the rest from
        // being drawn.
        EXPECT_TRUE(squeezed(card.text).contains(QStringLiteral("MATHEMATICS 22.5 50.46 72.96")))
            << c.what;
    }
}

// Fills the cache to its limit, then adds one address more and sees which one leaves.
TEST(ReportCardPdf, ImageCacheKeepsTheLatestSixtyFourAddresses) {
    app::reports::ReportImageCache cache;
    const QString first = dataAddress(pngBytes(1, 1));
    // The first address must really load, or its later absence would prove nothing.
    ASSERT_FALSE(runTask(cache.load(first)).isNull());
    // Widths from 2 up to the capacity add 63 addresses to the first, which makes 64.
    for (int index = 2; index <= app::reports::ReportImageCache::capacity; ++index)
        runTask(cache.load(dataAddress(pngBytes(index, 1))));
    EXPECT_TRUE(cache.holds(first));
    // Width 65 is a new address as long as the capacity is 64. With a larger capacity the loop
    // above would already have loaded it and nothing would be removed, so this number has to
    // change along with the capacity.
    runTask(cache.load(dataAddress(pngBytes(65, 1))));
    EXPECT_FALSE(cache.holds(first)) << "the 65th address removes the first one added";
    // The second address added is still held, so one new entry pushes out one old entry and not
    // more.
    EXPECT_TRUE(cache.holds(dataAddress(pngBytes(2, 1))));
}

} // namespace
} // namespace velmora::test
