// The fee receipt and statement read back with pdftotext, pdfinfo and pdfimages, and the school
// logo they fetch from a local stand-in host.
#include "app/core/fees/fee_document_pdf.h"
#include "app/core/fees/fee_document_pdf_service.h"
#include "app/core/fees/fee_statement.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::test {
namespace {

using namespace app::fees;

// The letters Ɔ, Ŋ and ɛ lie outside Latin-1, so the name comes back whole only if the embedded
// fonts cover them and the PDF maps their glyphs to the right characters.
const QString kLearner = QStringLiteral("Ɔsei Ŋkansa Mɛnsah");

// The text of a PDF with ligatures written out: the shaper joins "ffi" in "office" into one glyph,
// which pdftotext gives as the ligature character.
QString readBack(const QString& path) {
    return pdfText(path).normalized(QString::NormalizationForm_KC);
}

// The logo address is null unless a test gives one, so most documents here have a school without a
// logo.
QJsonObject school(const QJsonValue& logo = QJsonValue()) {
    return {{QStringLiteral("name"), QStringLiteral("Hill Basic School")},
            {QStringLiteral("address"), QStringLiteral("P.O. Box 12, Ho")},
            {QStringLiteral("email"), QStringLiteral("office@hill.test")},
            {QStringLiteral("logo_url"), logo}};
}

// The amount is a JSON value, so a test can pass a whole number, a fraction or something that is
// no number. The year id y is the same one that statementOf() asks for.
QJsonObject charge(const QString& id, const QString& item, const QJsonValue& due) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("amount_due"), due},
            {QStringLiteral("fee_items"), QJsonObject{{QStringLiteral("name"), item},
                                                      {QStringLiteral("academic_year_id"), "y"}}}};
}

// The reference takes the first four characters of the id: kPaymentId gives MM-0f8e and
// p2-reversed gives MM-p2-r. The tests find a payment's printed line by that text.
QJsonObject payment(const QString& id, const QString& charge, const QJsonValue& amount,
                    const QString& status = QStringLiteral("posted")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("charge_id"), charge},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("payment_method"), QStringLiteral("Mobile")},
            {QStringLiteral("reference"), QStringLiteral("MM-") + id.left(4)},
            {QStringLiteral("paid_at"), QStringLiteral("2026-03-10T12:00:00+00:00")},
            {QStringLiteral("status"), status}};
}

// With enrolled set to false the enrolment is an empty object, so class and academic year have no
// value to print.
QJsonObject statementOf(const QJsonArray& charges, const QJsonArray& payments,
                        const QJsonObject& schoolRow = school(), bool enrolled = true) {
    const QJsonObject student{{QStringLiteral("id"), "s1"},
                              {QStringLiteral("full_name"), kLearner},
                              {QStringLiteral("student_code"), QStringLiteral("HBS-0042")}};
    const QJsonObject enrolment{
        {QStringLiteral("classes"), QJsonObject{{QStringLiteral("name"), "Basic 7 Gold"}}},
        {QStringLiteral("academic_years"), QJsonObject{{QStringLiteral("name"), "2026/2027"}}}};
    return feeStatement({QStringLiteral("y"), student, enrolled ? enrolment : QJsonObject(),
                         charges, payments, schoolRow});
}

// Its last eight characters, 5f6a7b8c, become the end of the receipt number.
const QString kPaymentId = QStringLiteral("0f8e3c2a-5b1d-4c7e-9a2b-3d4e5f6a7b8c");

// The first payment is 34.50 more than the tuition charge, and the second is reversed, so it must
// not count as paid. Together they test the totals: 1,234.50 is due and 1,234.50 is paid.
QJsonObject sampleStatement() {
    return statementOf(
        {charge("c1", "Tuition ɛ", 1200), charge("c2", "Books ŋ", 34.5)},
        {payment(kPaymentId, "c1", 1234.5), payment("p2-reversed", "c2", 20, "reversed")});
}

QByteArray png() {
    // RGB32 has no transparency. pdfimages lists a transparency mask as a row of its own, which
    // would disturb the count in images().
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save() writes through the buffer into bytes, which needs the buffer open for writing
    // first.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FeeDocumentPdfTest : public ::testing::Test {
protected:
    // Numbers the files doc0.pdf, doc1.pdf and so on, so one test can hold several documents at
    // once. The QFile closes when the function returns, so the bytes are on disk before the caller
    // hands the path to a tool.
    QString write(const QByteArray& pdf) {
        const QString path = m_folder.filePath(QStringLiteral("doc%1.pdf").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }
    // Splits at the form feeds between pages. The line breaks within a page are kept, unlike in
    // the mock report tests.
    static QStringList pages(const QString& path) {
        return readBack(path).split(u'\f', Qt::SkipEmptyParts);
    }
    // pdfimages -list prints two heading lines and then one line per image, so a PDF without
    // images gives 2 - 2 = 0.
    static int images(const QString& path) {
        QProcess process;
        process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        process.waitForFinished(30000);
        return int(QString::fromUtf8(process.readAllStandardOutput())
                       .split(u'\n', Qt::SkipEmptyParts)
                       .size()) -
               2;
    }
    // The top of the first line of the first page that holds the word, in points, or -1.
    static double topOf(const QString& path, const QString& word) {
        QProcess process;
        // With -bbox the tool writes an HTML word list with the box of each word, and -l 1 stops
        // it after the first page.
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), path,
                       QStringLiteral("-")});
        process.waitForFinished(30000);
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        // Captures yMin from the tag directly before the word. The word has to fill the whole
        // element, so a single complete word must be passed, and escape() keeps its characters
        // from acting as pattern signs.
        const QRegularExpression pattern(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>") +
                                         QRegularExpression::escape(word) + QStringLiteral("<"));
        const QRegularExpressionMatch match = pattern.match(html);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

private:
    QTemporaryDir m_folder;
    // Counts the files written by this test and keeps their names apart.
    int m_count = 0;
};

} // namespace

// An id shorter than eight characters is used whole, as with ab12. A numeric id is written out in
// digits first, so 1234567890 ends in 34567890.
TEST_F(FeeDocumentPdfTest, ReceiptNumberIsTheLastEightCharactersOfThePaymentIdUpperCased) {
    EXPECT_EQ(fee_document_pdf::receiptNumber(kPaymentId), "VLM-RCPT-5F6A7B8C");
    EXPECT_EQ(fee_document_pdf::receiptNumber(QStringLiteral("abcdef12")), "VLM-RCPT-ABCDEF12");
    EXPECT_EQ(fee_document_pdf::receiptNumber(QStringLiteral("ab12")), "VLM-RCPT-AB12");
    EXPECT_EQ(fee_document_pdf::receiptNumber(QJsonValue(1234567890)), "VLM-RCPT-34567890");
}

TEST_F(FeeDocumentPdfTest, ReceiptPrintsThePaymentOnOneA4Page) {
    const QJsonObject statement = sampleStatement();
    // The payment is taken from the finished statement and not from payment(), so the receipt gets
    // it in the form that feeStatement() hands out.
    const QJsonObject paid = statement.value("payments").toArray().first().toObject();
    // A null image stands for no logo, and the document is laid out without one.
    const QString path = write(fee_document_pdf::receipt(paid, statement, QImage()).toPdf());
    EXPECT_EQ(pdfPageCount(path), 1);
    EXPECT_EQ(pdfPageSize(path), QSize(595, 842));
    EXPECT_TRUE(pdfFontsEmbedded(path));
    EXPECT_EQ(pdfInfoField(path, QStringLiteral("Title")),
              QStringLiteral("Payment Receipt - ") + kLearner);
    EXPECT_EQ(pdfInfoField(path, QStringLiteral("Author")), QStringLiteral("Velmora"));
    EXPECT_EQ(pdfAuthor(path), QStringLiteral("Velmora"));
    const QString text = readBack(path);
    // The school name prints in capitals although school() gives it in mixed case. Tuition ɛ is
    // not part of the payment: the receipt finds it through the payment's charge_id among the
    // statement's charges.
    for (const QString& expected : {QStringLiteral("GHANA EDUCATION SERVICE"),
                                    QStringLiteral("HILL BASIC SCHOOL"),
                                    QStringLiteral("P.O. Box 12, Ho"),
                                    QStringLiteral("office@hill.test"),
                                    QStringLiteral("OFFICIAL PAYMENT RECEIPT"),
                                    QStringLiteral("Receipt ID"),
                                    QStringLiteral("VLM-RCPT-5F6A7B8C"),
                                    QStringLiteral("Learner"),
                                    kLearner,
                                    QStringLiteral("Student ID"),
                                    QStringLiteral("HBS-0042"),
                                    QStringLiteral("Basic 7 Gold"),
                                    QStringLiteral("2026/2027"),
                                    QStringLiteral("10 Mar 2026"),
                                    QStringLiteral("Mobile"),
                                    QStringLiteral("MM-0f8e"),
                                    QStringLiteral("Tuition ɛ"),
                                    QStringLiteral("AMOUNT RECEIVED"),
                                    QStringLiteral("1,234.50"),
                                    QStringLiteral("Recorded by: School Administration"),
                                    QStringLiteral("Generated with Velmora")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // Amounts print as bare numbers, without the currency code.
    EXPECT_FALSE(text.contains(QStringLiteral("GHS")));
    // topOf() measures downwards from the top edge. An A4 page is 842 points high, so more than
    // 760 puts the footer in the last 82 points.
    EXPECT_GT(topOf(path, QStringLiteral("Generated")), 760) << "the footer stands at the foot";
    EXPECT_LT(topOf(path, QStringLiteral("AMOUNT")), 500);
}

TEST_F(FeeDocumentPdfTest, StatementListsEveryChargeAndPaymentWithTheTotals) {
    const QJsonObject statement = sampleStatement();
    const QString path = write(fee_document_pdf::statement(statement, QImage()).toPdf());
    EXPECT_EQ(pdfInfoField(path, QStringLiteral("Title")),
              QStringLiteral("Fee Statement - ") + kLearner);
    EXPECT_EQ(pdfInfoField(path, QStringLiteral("Author")), QStringLiteral("Velmora"));
    EXPECT_EQ(pdfAuthor(path), QStringLiteral("Velmora"));
    EXPECT_TRUE(pdfFontsEmbedded(path));
    const QString text = readBack(path);
    const QStringList lines = text.split(u'\n');
    // Finds the first line that contains the text and shrinks its column gaps to single spaces, so
    // a table row can be compared as one string. No match gives an empty string.
    const auto lineWith = [&](const QString& start) {
        const QStringList found = lines.filter(start);
        return found.isEmpty() ? QString() : found.first().simplified();
    };
    // The columns are due, paid and balance. 1,200.00 - 1,234.50 would be -34.50, but a charge's
    // balance stops at 0.00.
    EXPECT_EQ(lineWith(QStringLiteral("Tuition ɛ")),
              QStringLiteral("Tuition ɛ 1,200.00 1,234.50 0.00"));
    // The reversed payment of 20 belongs to this charge and is left out, so nothing counts as paid
    // and the full 34.50 stays open.
    EXPECT_EQ(lineWith(QStringLiteral("Books ŋ")), QStringLiteral("Books ŋ 34.50 0.00 34.50"));
    EXPECT_EQ(lineWith(QStringLiteral("MM-0f8e")),
              QStringLiteral("10 Mar 2026 Mobile MM-0f8e posted 1,234.50"));
    // A reversed payment stays in the list with its status and amount, though it is kept out of
    // the totals.
    EXPECT_EQ(lineWith(QStringLiteral("MM-p2-r")),
              QStringLiteral("10 Mar 2026 Mobile MM-p2-r reversed 20.00"));
    for (const QString& expected :
         {QStringLiteral("LEARNER FEE STATEMENT"), QStringLiteral("HILL BASIC SCHOOL"), kLearner,
          QStringLiteral("HBS-0042"), QStringLiteral("Basic 7 Gold"), QStringLiteral("2026/2027"),
          QStringLiteral("Total Due"), QStringLiteral("1,234.50"), QStringLiteral("CHARGES"),
          QStringLiteral("PAYMENTS"), QStringLiteral("Outstanding Balance"),
          QStringLiteral("This statement is generated from posted school finance records."),
          QStringLiteral("Generated with Velmora")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // Due 1,234.50 in all and paid 1,234.50 (the total, the tuition charge and its payment); the
    // reversed 20.00 counts nowhere, so 0.00 is left.
    EXPECT_EQ(text.count(QStringLiteral("1,234.50")), 4);
    // The overall balance is total due less total paid, 1,234.50 - 1,234.50 = 0.00. It is not the
    // sum of the charge balances, which would be 34.50, so the extra paid on tuition makes up for
    // the books.
    EXPECT_TRUE(lineWith(QStringLiteral("Outstanding Balance")).endsWith(QStringLiteral("0.00")));
}

TEST_F(FeeDocumentPdfTest, LongStatementRepeatsTheHeaderOnEveryPage) {
    QJsonArray payments;
    // Sixty rows are more than one page holds. The ids are padded to two digits, pay00 to pay59.
    for (int i = 0; i < 60; ++i)
        payments.append(
            payment(QStringLiteral("pay%1").arg(i, 2, 10, QLatin1Char('0')), "c1", 10 + i));
    const QJsonObject statement = statementOf({charge("c1", "Tuition", 5000)}, payments);
    const QString path = write(fee_document_pdf::statement(statement, QImage()).toPdf());
    const QStringList all = pages(path);
    // Ends the test if there is just one page, since the checks on repeated headers would then
    // show nothing.
    ASSERT_GE(all.size(), 2);
    for (const QString& page : all) {
        EXPECT_TRUE(page.contains(QStringLiteral("LEARNER FEE STATEMENT")));
        EXPECT_TRUE(page.contains(QStringLiteral("GHANA EDUCATION SERVICE")));
        EXPECT_TRUE(page.contains(QStringLiteral("HILL BASIC SCHOOL")));
    }
    const QString text = all.join(QString());
    // The reference keeps four characters of the id, so pay07 is printed as MM-pay0. Cutting the
    // expected text to seven characters gives the same form.
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(
            text.contains(QStringLiteral("MM-pay%1").arg(i, 2, 10, QLatin1Char('0')).left(7)));
    EXPECT_EQ(text.count(QStringLiteral("Reference")), 1) << "the head row is not repeated";
    // The closing balance comes after the payment rows, so it must land on the last page.
    EXPECT_TRUE(all.last().contains(QStringLiteral("Outstanding Balance")));
}

TEST_F(FeeDocumentPdfTest, MissingValuesPrintAsDashesAndZeros) {
    // A name of nothing but spaces counts as missing, and the keys for address, e-mail and logo
    // are left out altogether.
    const QJsonObject bare{{QStringLiteral("name"), QStringLiteral("  ")}};
    const QJsonObject statement = statementOf({}, {}, bare, false);
    const QString path = write(fee_document_pdf::statement(statement, QImage()).toPdf());
    const QString text = readBack(path);
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.filter(QStringLiteral("Class")).first().simplified(),
              QStringLiteral("Class - Academic Year -"));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\s*-\\s*$"))).size(), 1)
        << "the school without a name prints \"-\", and no address or e-mail line";
    // With no charges and no payments the sums are zero and still print, rather than being left
    // blank.
    EXPECT_EQ(text.count(QStringLiteral("0.00")), 4) << "three totals and the outstanding balance";
    EXPECT_EQ(lines.filter(QStringLiteral("Fee Item")).first().simplified(),
              QStringLiteral("Fee Item Due Paid Balance"))
        << "an empty list prints its head row only";

    // The payment names a charge that the statement does not hold, so there is no fee item to look
    // up. The receipt is still made, with a dash in its place.
    const QString receiptPath =
        write(fee_document_pdf::receipt(payment("p", "missing", 5), statement, QImage()).toPdf());
    const QStringList receiptLines = readBack(receiptPath).split(u'\n');
    EXPECT_EQ(receiptLines.filter(QStringLiteral("Class")).first().simplified(),
              QStringLiteral("Class -"));
    EXPECT_EQ(receiptLines.filter(QStringLiteral("Fee Item")).first().simplified(),
              QStringLiteral("Fee Item -"));
}

TEST_F(FeeDocumentPdfTest, AnAmountThatIsNoNumberStopsTheDocument) {
    const QJsonObject statement = sampleStatement();
    // Changing the copy leaves statement intact, so the receipt check below fails on its payment
    // amount and not on the statement.
    QJsonObject broken = statement;
    broken.insert(QStringLiteral("amount_due"), QStringLiteral("a lot"));
    // The exception comes while the document is being built, before toPdf(), so no file with a
    // wrong amount is produced.
    EXPECT_THROW(fee_document_pdf::statement(broken, QImage()), std::invalid_argument);
    EXPECT_THROW(fee_document_pdf::receipt(payment("p", "c1", QJsonArray{}), statement, QImage()),
                 std::invalid_argument);
}

TEST_F(FeeDocumentPdfTest, TheLogoIsFetchedOnceAndAnyFailureLeavesItsSpaceEmpty) {
    LocalHttpServer host;
    const QByteArray logo = png();
    // One path per kind of answer. The 404 and the empty body keep the image/png type, so it is
    // the status or the length that has to turn them away.
    host.setHandler([&](const RecordedRequest& request) -> FakeReply {
        const QByteArray path = request.target;
        const QList<QPair<QByteArray, QByteArray>> image{{"Content-Type", "image/png"}};
        if (path == "/logo.png")
            return {200, logo, image};
        if (path == "/missing.png")
            return {404, "not here", image};
        if (path == "/empty.png")
            return {200, {}, image};
        // The answer is held back for 3000 ms, well past the 500 ms that the service below is
        // given.
        if (path == "/slow.png")
            return {200, logo, image, FakeReply::Kind::answer, 3000};
        // The body starts with a complete PNG, so its size is what rules it out: 2 MiB of filler
        // plus the logo is just over the limit.
        if (path == "/huge.png")
            return {200, logo + QByteArray(2 * 1024 * 1024, 'x'), image};
        return {200, "<html>not an image</html>", {{"Content-Type", "text/html"}}};
    });
    // The local host plays the storage host. Its logos are fetched over plain http, which is
    // refused for another host in the table below.
    const QUrl storage = host.url();
    // images and requests are the numbers expected for one document. Zero requests means the
    // address is turned down before anything is sent to the host; one request with zero images
    // means the answer was turned down.
    const struct {
        const char* name;
        QJsonValue address;
        int images;
        int requests;
    } cases[] = {
        {"a logo of the storage host", host.url("/logo.png").toString(), 1, 1},
        {"no logo address", QJsonValue(), 0, 0},
        {"a blank logo address", QStringLiteral("   "), 0, 0},
        {"404", host.url("/missing.png").toString(), 0, 1},
        {"an empty body", host.url("/empty.png").toString(), 0, 1},
        {"a slow host", host.url("/slow.png").toString(), 0, 1},
        {"more than 2 MiB", host.url("/huge.png").toString(), 0, 1},
        {"not an image", host.url("/page.html").toString(), 0, 1},
        {"plain http to another host", QStringLiteral("http://logos.example.test/logo.png"), 0, 0},
        {"not a web address", QStringLiteral("file:///etc/passwd"), 0, 0},
    };
    // The short deadline keeps the slow case quick: it gives up after half a second for each
    // document.
    FeeDocumentPdfService service(storage, std::chrono::milliseconds(500));
    for (const auto& c : cases) {
        // The host collects requests over the whole loop, so a case counts the difference from its
        // own start.
        const qsizetype before = host.requests().size();
        const QJsonObject statement = statementOf(
            {charge("c1", "Tuition", 10)}, {payment(kPaymentId, "c1", 10)}, school(c.address));
        const QJsonObject paid = statement.value("payments").toArray().first().toObject();
        const QString receipt = write(runTask(service.receipt(paid, statement)).toPdf());
        const QString full = write(runTask(service.statement(statement)).toPdf());
        EXPECT_EQ(images(receipt), c.images) << c.name;
        EXPECT_EQ(images(full), c.images) << c.name;
        // Whatever happens to the logo, both documents must still be complete, so a phrase from
        // the body of each is looked for.
        EXPECT_TRUE(readBack(receipt).contains(QStringLiteral("AMOUNT RECEIVED"))) << c.name;
        EXPECT_TRUE(readBack(full).contains(QStringLiteral("Outstanding Balance"))) << c.name;
        // Two documents are made per case and the logo is fetched anew for each, so the working
        // logo adds 2 requests and a blank address adds 0.
        EXPECT_EQ(host.requests().size() - before, 2 * c.requests)
            << c.name << ": once per document";
    }
    // The service above runs with a deadline of its own, so the constant is checked here by
    // itself.
    EXPECT_EQ(app::SchoolLogoImage::deadline, std::chrono::seconds(10));
}

} // namespace velmora::test
