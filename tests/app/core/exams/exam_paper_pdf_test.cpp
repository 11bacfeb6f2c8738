// The printed examination paper, read back with pdftotext and pdfinfo.
#include "app/core/exams/exam_paper_pdf_service.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPageLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::ExamPaperPdfService;

// The sheet used when a test names no format. Its margins are zero, so it carries only size and
// direction.
const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());

// A paper with every field the header prints, nested as the service reads it: class and subject
// names lie under assessment_periods, and the academic year one level deeper, under its terms.
// Tests that need a gap copy this row and remove or blank a field.
QJsonObject paperRow() {
    const QJsonObject term{{QStringLiteral("name"), QStringLiteral("Term 1")},
                           {QStringLiteral("academic_years"),
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("2026/2027")}}}};
    const QJsonObject period{
        {QStringLiteral("classes"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Basic 7")}}},
        {QStringLiteral("subjects"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Mathematics")}}},
        {QStringLiteral("terms"), term},
    };
    return {
        {QStringLiteral("title"), QStringLiteral("End-of-Term Examination")},
        {QStringLiteral("paper_code"), QStringLiteral("MATH-B7-T1")},
        {QStringLiteral("instructions"), QStringLiteral("Answer all questions.")},
        {QStringLiteral("duration_minutes"), 90},
        {QStringLiteral("total_marks"), 50.0},
        {QStringLiteral("assessment_periods"), period},
    };
}

// The number decides where a section is printed, whatever its place in the array. Instructions
// default to an empty string.
QJsonObject section(const QString& id, int number, const QString& title,
                    const QString& instructions = {}) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sequence_no"), number},
            {QStringLiteral("title"), title},
            {QStringLiteral("instructions"), instructions}};
}

// Section, number and marks are QJsonValue so that a test can pass null as well as a real value.
// For number and marks, Undefined leaves the key out of the row altogether, which is a different
// input from a null.
QJsonObject question(const QJsonValue& sectionId, const QJsonValue& number, const QString& text,
                     const QJsonValue& marks, const QJsonValue& options = QJsonValue()) {
    QJsonObject row{{QStringLiteral("section_id"), sectionId},
                    {QStringLiteral("question_text"), text},
                    {QStringLiteral("options"), options}};
    if (!number.isUndefined())
        row.insert(QStringLiteral("sequence_no"), number);
    if (!marks.isUndefined())
        row.insert(QStringLiteral("marks"), marks);
    return row;
}

// Each test prints into a temporary folder that is deleted with the fixture, so the PDF can be
// examined only while its test runs.
class ExamPaperPdfTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // Builds the PDF, writes it to disk and returns its text. simplified() turns every run of
    // spaces and line breaks into one space, which is why expected strings can span several
    // printed lines. Tests that need the raw text or page data go to m_path afterwards.
    QString print(const QJsonObject& paper, const QJsonArray& questions, const QString& school,
                  const QJsonArray& sections, const QPageLayout& format = a4) {
        // The name is the same for every call, and opening for writing empties the file, so a
        // second print() in a test replaces the first.
        const QString path = folder.filePath(QStringLiteral("paper.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExamPaperPdfService::build(format, paper, questions, school, sections));
        // Closing flushes the buffered bytes. The text is read from the path, so reading before
        // this could meet an incomplete file.
        file.close();
        m_path = path;
        return pdfText(path).simplified();
    }
    // Path of the latest print, empty until print() has run.
    QString m_path;
};

// Sections and questions are handed over out of order, so the expected text appears only if the
// service sorts both by sequence_no.
TEST_F(ExamPaperPdfTest, PrintsEverySectionWithItsQuestionsInNumberOrder) {
    const QJsonArray sections{section(QStringLiteral("s2"), 2, QStringLiteral("Section B"),
                                      QStringLiteral("Answer any two.")),
                              section(QStringLiteral("s1"), 1, QStringLiteral("Section A"))};
    // Four options, printed with the letters A to D in the order of the array.
    const QJsonArray options{QStringLiteral("Three"), QStringLiteral("Four"),
                             QStringLiteral("Five"), QStringLiteral("Six")};
    // Numbers 10, 2 and 1 share a section, so sorting them as text would wrongly put 10 before 2.
    // One question has a null section and no marks, and another names a section that does not
    // exist.
    const QJsonArray questions{
        question(QStringLiteral("s1"), 10, QStringLiteral("Tenth question"), 0.5),
        question(QStringLiteral("s2"), 11, QStringLiteral("Essay question"), 2),
        question(QStringLiteral("s1"), 2, QStringLiteral("Second question"), 1.0),
        question(QStringLiteral("s1"), 1, QStringLiteral("What is 2 + 2?"), 1, options),
        question(QJsonValue(), 12, QStringLiteral("Loose question"), QJsonValue::Undefined),
        question(QStringLiteral("gone"), 13, QStringLiteral("Orphan question"), 1),
    };
    const QString text = print(paperRow(), questions, QStringLiteral("  Hill School "), sections);

    // Most strings join neighbouring parts, so they check order as well as presence. "Section A 1.
    // What is 2 + 2?" holds only if nothing is printed between the heading and its first question.
    // The figures also show formatting: 50.0 becomes 50, a single mark is "mark", and missing
    // marks count as 0.
    for (const char* expected :
         {"Hill School End-of-Term Examination", "Subject Mathematics Class Basic 7",
          "Term Term 1 Academic Year 2026/2027", "Duration 90 minutes Total Marks 50",
          "Paper Code MATH-B7-T1", "Candidate Name: ____", "Student ID: ____",
          "Instructions Answer all questions.", "Section A 1. What is 2 + 2? [1 mark]",
          "A. Three B. Four C. Five D. Six 2. Second question [1 mark] 10. Tenth question [0.5 "
          "marks]",
          "Section B Answer any two. 11. Essay question [2 marks]",
          "Additional Questions 12. Loose question [0 marks]", "Generated with Velmora",
          "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // A null section puts a question under "Additional Questions", but an id that matches no
    // section drops it from the paper.
    EXPECT_FALSE(text.contains(QStringLiteral("Orphan question")));
    EXPECT_FALSE(text.contains(QStringLiteral("No questions have been added")));
}

TEST_F(ExamPaperPdfTest, EmptyPartsAreLeftOut) {
    QJsonObject paper = paperRow();
    // Only spaces, which must count as no instructions at all; the heading is then left out too.
    paper.insert(QStringLiteral("instructions"), QStringLiteral("   "));
    paper.remove(QStringLiteral("total_marks"));
    paper.remove(QStringLiteral("title"));
    QString text = print(paper, {}, QStringLiteral("  "), {});
    // startsWith() shows two things at once: the missing title is replaced by "Examination Paper",
    // and the blank school name puts nothing in front of it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Examination Paper Subject"))) << text.toStdString();
    // Missing total marks are not left out like the instructions; they print as 0.
    EXPECT_TRUE(text.contains(QStringLiteral("Total Marks 0")));
    EXPECT_FALSE(text.contains(QStringLiteral("Instructions")));
    EXPECT_TRUE(text.contains(QStringLiteral("No questions have been added to this paper yet.")));

    text =
        print(paperRow(), {}, QString(),
              {section(QStringLiteral("s1"), 1, QStringLiteral("Section A"), QStringLiteral(" "))});
    // A section without questions still prints its heading, and its presence is enough to suppress
    // the notice that the paper is empty.
    EXPECT_TRUE(text.contains(QStringLiteral("Section A")));
    EXPECT_FALSE(text.contains(QStringLiteral("No questions have been added")));
}

// The footer on page 1 already names the total, so the number of pages has to be known before the
// first footer is drawn.
TEST_F(ExamPaperPdfTest, LongPapersCountTheirPagesOnEveryPage) {
    QJsonArray questions;
    for (int number = 1; number <= 120; ++number)
        questions.append(question(QStringLiteral("s1"), number,
                                  QStringLiteral("Question text that takes a line %1").arg(number),
                                  1, QJsonArray{QStringLiteral("Yes"), QStringLiteral("No")}));
    print(paperRow(), questions, QString(),
          {section(QStringLiteral("s1"), 1, QStringLiteral("A"))});
    const int pages = pdfPageCount(m_path);
    // At least three pages, so that there is one which is neither the first nor the last.
    ASSERT_GT(pages, 2);
    const QString text = pdfText(m_path);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
    // The last question must be there as well, as correct footers alone would not show that the
    // content ran to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("120. Question text that takes a line 120")));
}

TEST_F(ExamPaperPdfTest, LaysOutOnThePageFormatAskedFor) {
    // Sizes are in points, 72 to the inch, rounded to whole numbers. A4 is 210 by 297 mm, and 210
    // / 25.4 * 72 gives 595.3, so 595. A5 landscape is 210 mm wide too, hence the same 595, and
    // Letter is 8.5 by 11 inches, so 612 by 792.
    const struct {
        QPageLayout format;
        QSize points;
    } formats[] = {
        {a4, {595, 842}},
        {QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()), {595, 420}},
        {QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()), {612, 792}},
    };
    for (const auto& f : formats) {
        print(paperRow(), {question(QJsonValue(), 1, QStringLiteral("Only question"), 1)},
              QString(), {}, f.format);
        EXPECT_EQ(pdfPageSize(m_path), f.points);
    }
}

} // namespace
} // namespace velmora::test
