// The payslip read back with pdftotext and pdfinfo, and the file name it is printed under.
#include "app/core/payroll/payroll_pdf_service.h"
#include "app/core/payroll/payslip_pdf.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::test {
namespace {

using namespace app::payroll;

// Letters beyond Latin-1, so the name checks that the PDF's fonts and its title carry them.
const QString kStaff = QStringLiteral("Ɔfori Ŋkrumah Ɛsi");

// The figures agree with one another: 3000 + 500 + 200.50 + 0 = 3700.50 gross, 165 + 509.47 +
// 1234.50 = 1908.97 in deductions, and 3700.50 - 1908.97 = 1791.53 net. Whole and fractional
// numbers are mixed to show that both print with two decimals.
QJsonObject entry(const QJsonValue& staff, const QJsonValue& note = QJsonValue()) {
    return {{QStringLiteral("basic_salary"), 3000},
            {QStringLiteral("housing_allowance"), 500},
            {QStringLiteral("transport_allowance"), 200.5},
            {QStringLiteral("other_allowance"), 0},
            {QStringLiteral("gross_salary"), 3700.5},
            {QStringLiteral("ssnit_employee"), 165},
            {QStringLiteral("paye_tax"), 509.47},
            {QStringLiteral("other_deductions"), 1234.5},
            {QStringLiteral("total_deductions"), 1908.97},
            {QStringLiteral("net_salary"), 1791.53},
            {QStringLiteral("note"), note},
            {QStringLiteral("school_users"), staff}};
}

QJsonObject staff(const QJsonValue& name = kStaff) {
    return {{QStringLiteral("full_name"), name},
            {QStringLiteral("staff_profiles"),
             QJsonObject{{QStringLiteral("staff_code"), QStringLiteral("STF-007")},
                         {QStringLiteral("job_title"), QStringLiteral("Bursar")}}}};
}

const QJsonObject kRun{{QStringLiteral("label"), QStringLiteral("June 2026")},
                       {QStringLiteral("period_start"), QStringLiteral("2026-06-01")},
                       {QStringLiteral("period_end"), QStringLiteral("2026-06-30")}};
const QJsonObject kSchool{{QStringLiteral("name"), QStringLiteral("Hill Basic School")},
                          {QStringLiteral("address"), QStringLiteral("P.O. Box 12, Ho")},
                          {QStringLiteral("email"), QStringLiteral("pay@hill.test")}};

// lines() writes a document to the temporary folder and returns its text; it also records the
// path, which the pdf helpers need to inspect the same file. QTemporaryDir removes the folder with
// the fixture.
class PayslipPdfTest : public ::testing::Test {
protected:
    // The text of the payslip, its lines simplified, ligatures written out.
    QStringList lines(const documents::PdfDocument& document) {
        // The counter gives each document its own name, since a test may print several.
        const QString path = m_folder.filePath(QStringLiteral("slip%1.pdf").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toPdf());
        // Closed before the text is read, so that buffered bytes have reached the disk for the
        // external tool.
        file.close();
        m_lastPath = path;
        QStringList result;
        // simplified() shrinks the gap between label and amount to one space, so a table row can
        // be compared as "Basic Salary 3,000.00". Lines that are blank after that are dropped.
        for (const QString& line :
             pdfText(path).normalized(QString::NormalizationForm_KC).split(u'\n'))
            if (!line.simplified().isEmpty())
                result.append(line.simplified());
        return result;
    }

    QTemporaryDir m_folder;
    QString m_lastPath;
    int m_count = 0;
};

} // namespace

TEST_F(PayslipPdfTest, PrintsTheEntryAsTheBackendComputedIt) {
    const QJsonObject slip = entry(staff(), QStringLiteral("  Salary advance repaid  "));
    // Must come before the checks below, because it writes the file and sets m_lastPath.
    const QStringList text = lines(payslip_pdf::payslip(slip, kRun, kSchool, QImage()));
    EXPECT_EQ(pdfPageCount(m_lastPath), 1);
    // A4 in points, rounded to whole numbers.
    EXPECT_EQ(pdfPageSize(m_lastPath), QSize(595, 842));
    EXPECT_TRUE(pdfFontsEmbedded(m_lastPath));
    EXPECT_EQ(pdfInfoField(m_lastPath, QStringLiteral("Title")),
              QStringLiteral("Payslip - ") + kStaff);
    EXPECT_EQ(pdfInfoField(m_lastPath, QStringLiteral("Author")), QStringLiteral("Velmora"));
    EXPECT_EQ(pdfAuthor(m_lastPath), QStringLiteral("Velmora"));
    // Label and value are expected on the same line, which also checks that each amount stands
    // beside its own label. The school's name is printed in capitals and the padded note trimmed.
    for (const QString& expected : {
             QStringLiteral("GHANA EDUCATION SERVICE"),
             QStringLiteral("HILL BASIC SCHOOL"),
             QStringLiteral("P.O. Box 12, Ho"),
             QStringLiteral("pay@hill.test"),
             QStringLiteral("STAFF PAYSLIP"),
             QStringLiteral("Staff Name ") + kStaff,
             QStringLiteral("Staff Code STF-007"),
             QStringLiteral("Job Title Bursar"),
             QStringLiteral("Payroll Period June 2026"),
             QStringLiteral("Period 01 Jun 2026 — 30 Jun 2026"),
             QStringLiteral("Earnings"),
             QStringLiteral("Basic Salary 3,000.00"),
             QStringLiteral("Housing Allowance 500.00"),
             QStringLiteral("Transport Allowance 200.50"),
             QStringLiteral("Other Allowance 0.00"),
             QStringLiteral("Gross Salary 3,700.50"),
             QStringLiteral("Deductions"),
             QStringLiteral("SSNIT / Pension 165.00"),
             QStringLiteral("PAYE / Income Tax 509.47"),
             QStringLiteral("Other Deductions 1,234.50"),
             QStringLiteral("Total Deductions 1,908.97"),
             QStringLiteral("NET PAY 1,791.53"),
             QStringLiteral("Payroll Note"),
             QStringLiteral("Salary advance repaid"),
             QStringLiteral("Generated with Velmora"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // Amounts are printed without the currency code.
    EXPECT_FALSE(text.join(u'\n').contains(QStringLiteral("GHS")));
    EXPECT_EQ(text.last(), QStringLiteral("Generated with Velmora"));
}

TEST_F(PayslipPdfTest, MissingValuesPrintAsDashesAndNoNoteSection) {
    // Without a name the school's heading falls back to "SCHOOL", and the missing "@" shows that
    // no e-mail address is printed. A profile given as a list is not read: its code "X" is ignored
    // and a dash printed.
    const struct {
        const char* name;
        QJsonObject entry;
        QJsonObject school;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"no staff record, a blank note, a school without name or contacts",
         entry(QJsonValue(), QStringLiteral("   ")),
         {},
         {QStringLiteral("SCHOOL"), QStringLiteral("Staff Name -"), QStringLiteral("Staff Code -"),
          QStringLiteral("Job Title -")},
         {QStringLiteral("Payroll Note"), QStringLiteral("@")}},
        {"a profile given as a list",
         entry(QJsonObject{{QStringLiteral("full_name"), kStaff},
                           {QStringLiteral("staff_profiles"),
                            QJsonArray{QJsonObject{{QStringLiteral("staff_code"), "X"}}}}}),
         kSchool,
         {QStringLiteral("Staff Code -"), QStringLiteral("Job Title -")},
         {QStringLiteral("Payroll Note")}},
    };
    for (const auto& c : cases) {
        QJsonObject slip = c.entry;
        // A missing amount prints as 0.00, unlike a missing text, which becomes a dash.
        slip.remove(QStringLiteral("other_deductions"));
        const QStringList text = lines(payslip_pdf::payslip(slip, {}, c.school, QImage()));
        for (const QString& expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << c.name << ": " << expected.toStdString();
        for (const QString& unexpected : c.absent)
            EXPECT_FALSE(text.join(u'\n').contains(unexpected))
                << c.name << ": " << unexpected.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Other Deductions 0.00"))) << c.name;
        // The run is empty here, so both days are dashes. The pattern is anchored at the start so
        // that the "Payroll Period" line does not match, and it allows for varying space around
        // the long dash.
        EXPECT_EQ(text.filter(QRegularExpression(QStringLiteral("^Period -\\s*—\\s*-$"))).size(), 1)
            << c.name;
    }
    EXPECT_EQ(payslip_pdf::title(entry(QJsonValue())), QStringLiteral("Payslip - Staff"));
}

// Text that is no amount throws instead of printing as zero, so no payslip comes out with a wrong
// net pay.
TEST_F(PayslipPdfTest, AnAmountThatIsNoNumberStopsThePayslip) {
    QJsonObject slip = entry(staff());
    slip.insert(QStringLiteral("net_salary"), QStringLiteral("plenty"));
    EXPECT_THROW(payslip_pdf::payslip(slip, kRun, kSchool, QImage()), std::invalid_argument);
}

// A run of other characters becomes one underscore, so ". " in "A. B. C-D" gives "A_B_C-D" and
// "../../" shrinks to "_", leaving no path in the name. Spaces at the ends are replaced, not
// trimmed. Letters outside ASCII count as other characters: in "Ɔfori_Ŋ-1" the underscore is kept
// and Ŋ adds a second one. A missing name becomes "Staff".
TEST(PayslipFileName, KeepsLettersDigitsUnderscoresAndDashes) {
    const struct {
        QJsonValue name;
        QString file;
    } cases[] = {
        {QStringLiteral("A. B. C-D"), QStringLiteral("Velmora-Payslip-A_B_C-D.pdf")},
        {QStringLiteral("Ama / Kofi\\Mensah"),
         QStringLiteral("Velmora-Payslip-Ama_Kofi_Mensah.pdf")},
        {QStringLiteral(" Esi  Owusu "), QStringLiteral("Velmora-Payslip-_Esi_Owusu_.pdf")},
        {QStringLiteral(".."), QStringLiteral("Velmora-Payslip-_.pdf")},
        {QStringLiteral("Ɔfori_Ŋ-1"), QStringLiteral("Velmora-Payslip-_fori__-1.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("Velmora-Payslip-_etc_passwd.pdf")},
        {QJsonValue(), QStringLiteral("Velmora-Payslip-Staff.pdf")},
    };
    for (const auto& c : cases) {
        const QJsonObject slip{
            {QStringLiteral("school_users"), QJsonObject{{QStringLiteral("full_name"), c.name}}}};
        EXPECT_EQ(payslip_pdf::fileName(slip), c.file) << c.name.toString().toStdString();
    }
}

// The server answers the logo with 404. The one recorded request proves that the logo was asked
// for and not skipped, and the net pay line shows that the payslip was printed all the same.
TEST_F(PayslipPdfTest, ALogoThatCannotBeHadLeavesThePayslipWhole) {
    LocalHttpServer host;
    host.setHandler([](const RecordedRequest&) -> FakeReply { return {404, "gone", {}}; });
    // A copy, because kSchool is shared by the other tests and has no logo.
    QJsonObject school = kSchool;
    school.insert(QStringLiteral("logo_url"), host.url("/logo.png").toString());
    PayrollPdfService service(host.url());
    const documents::PdfDocument document = runTask(service.payslip(entry(staff()), kRun, school));
    EXPECT_EQ(host.requests().size(), 1);
    EXPECT_TRUE(lines(document).contains(QStringLiteral("NET PAY 1,791.53")));
}

} // namespace velmora::test
