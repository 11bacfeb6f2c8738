// The printed mock report, read back with pdftotext, pdfinfo and pdffonts.
#include "app/core/exams/mock_report_pdf.h"
#include "platform/base/errors.h"
#include "tests/support/pdf_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::exams::MockReportPdf;

// The nine grade_minima are the lowest percentages for Grades 1 to 9 in that order, and the report
// prints them in the same order. The status decides the wording under the learner's name:
// published results or an unpublished draft.
QJsonObject sitting(const QString& status, const QJsonArray& papers) {
    return {{QStringLiteral("revision"), 4},
            {QStringLiteral("school_name"), QStringLiteral("Hill School")},
            {QStringLiteral("title"), QStringLiteral("Mock 1")},
            {QStringLiteral("class_name"), QStringLiteral("Basic 9")},
            {QStringLiteral("year_name"), QStringLiteral("2026/2027")},
            {QStringLiteral("exam_date"), QStringLiteral("2026-11-02")},
            {QStringLiteral("status"), status},
            {QStringLiteral("grade_minima"), QJsonArray{80, 70, 60, 55, 50, 45, 40, 35, 0}},
            {QStringLiteral("papers"), papers}};
}

// A null percentage stands for an incomplete subject and sets missing to 1; a number sets it to 0.
// The student code is built from the id, so student 1 becomes VEL-1, which the page text is
// checked for.
QJsonObject result(const QString& student, const QString& name, const QJsonValue& index,
                   const QString& subject, const QJsonValue& percentage, const QJsonValue& grade) {
    return {{QStringLiteral("student_id"), student},
            {QStringLiteral("full_name"), name},
            {QStringLiteral("index_number"), index},
            {QStringLiteral("student_code"), QStringLiteral("VEL-") + student},
            {QStringLiteral("subject_id"), subject},
            {QStringLiteral("subject_name"), subject},
            {QStringLiteral("percentage"), percentage},
            {QStringLiteral("missing"), percentage.isNull() ? 1 : 0},
            {QStringLiteral("school_grade"), grade}};
}

// Paper 2 gives its maximum as text and Paper 1 as a number, because the report has to print both
// alike. The weights cover both number forms: 40 prints as 40% and 60.5 as 60.50%.
const QJsonArray kPapers{
    QJsonObject{{QStringLiteral("subject_name"), QStringLiteral("Mathematics")},
                {QStringLiteral("title"), QStringLiteral("Paper 1")},
                {QStringLiteral("max_score"), 50},
                {QStringLiteral("weight_percent"), 40}},
    QJsonObject{{QStringLiteral("subject_name"), QStringLiteral("Mathematics")},
                {QStringLiteral("title"), QStringLiteral("Paper 2")},
                {QStringLiteral("max_score"), QStringLiteral("100")},
                {QStringLiteral("weight_percent"), 60.5}},
};

// Three learners whose rows are not adjacent: Ɔsei has an index number and two subjects, Ama's
// English is incomplete, Ŋkansa has no index number.
QJsonObject reply(const QString& status, const QJsonArray& papers = kPapers) {
    // Rows 1 and 4 belong to the same learner, so the report has to gather rows by student_id
    // instead of starting a page at each change of name. The grades agree with the minima in
    // sitting(): 72.5 lies between 70 and 80, hence Grade 2, and 34 lies below 35, hence Grade 9.
    const QJsonArray results{
        result("1", "Ɔsei Kwame", "B9-001", "Mathematics", 72.5, 2),
        result("2", "Ama Mɛnsah", "B9-002", "Mathematics", 81, 1),
        result("3", "Ŋkansa Yaw", QJsonValue::Null, "Mathematics", 34, 9),
        result("1", "Ɔsei Kwame", "B9-001", "English Language", 64, 3),
        result("2", "Ama Mɛnsah", "B9-002", "English Language", QJsonValue::Null, QJsonValue::Null),
    };
    return {{QStringLiteral("sitting"), sitting(status, papers)},
            {QStringLiteral("results"), results}};
}

class MockReportPdfTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Kept after print() returns so that a test can run further tools on the same file, such as
    // the page size and font checks.
    QString path;

    // The text of each page.
    QStringList print(const QJsonObject& results, const std::optional<QString>& learner) {
        // The name is fixed, so a second print() in one test would overwrite the first report.
        path = folder.filePath(QStringLiteral("report.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MockReportPdf::build(results, learner));
        // Closing flushes the bytes to disk; the text is extracted from the file by path, so it
        // must be complete by then.
        file.close();
        // pdftotext ends a page with a form feed, which makes that character the page separator.
        QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
        // Runs of spaces and line breaks shrink to one space, so an expected string can span table
        // cells and printed lines.
        for (QString& page : pages)
            page = page.simplified();
        // A page that held nothing but white space is empty after simplifying and is dropped here,
        // so the list counts pages with text.
        pages.removeAll(QString());
        return pages;
    }
};

TEST_F(MockReportPdfTest, PrintsOneLearnerWithTheirSubjectsAndTheSittingsBands) {
    const QStringList pages = print(reply(QStringLiteral("published")), QStringLiteral("1"));
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages.first();
    for (const QString& expected : {
             // Whole percentages print bare and fractions with two decimals: 64 stays 64 while
             // 72.5 becomes 72.50.
             QStringLiteral("Hill School Mock 1 — Basic 9 2026/2027 • 2026-11-02 Ɔsei Kwame"),
             QStringLiteral("Mock index number: B9-001 Velmora student code: VEL-1 "
                            "Published school mock results"),
             QStringLiteral("Subject Mock score /100 School grade"),
             QStringLiteral("Mathematics 72.50 2"),
             QStringLiteral("English Language 64 3"),
             QStringLiteral("School grading minima (Grades 1–9): 80, 70, 60, 55, 50, 45, 40, 35, "
                            "0%."),
             QStringLiteral("Paper weighting: Mathematics / Paper 1: 50 marks, 40%; "
                            "Mathematics / Paper 2: 100 marks, 60.50%."),
             // "official" may come back with an "ffi" ligature.
             QStringLiteral("This is a school mock report, not an"),
             QStringLiteral("WAEC result or a placement prediction."),
             QStringLiteral("Velmora • School mock report • Page 1"),
         }) {
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n"
                                             << page.toStdString();
    }
    // Ama is in the same reply, so her absence shows that the learner argument filters the rows.
    EXPECT_FALSE(page.contains(QStringLiteral("Ama")));
    // A4 is 210 by 297 mm, which is 595 by 842 points after rounding.
    EXPECT_EQ(pdfPageSize(path), QSize(595, 842));

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {path});
    ASSERT_TRUE(fonts.waitForFinished());
    const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
    // The dot does not match a line break, so the yes must stand on the same line of the pdffonts
    // table as the font name.
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("NotoSans-Regular\\s.*yes"))));
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("NotoSans-Bold\\s.*yes"))));
}

TEST_F(MockReportPdfTest, PrintsEveryLearnerOnTheirOwnPagesNumberedThroughTheDocument) {
    // Without a learner id the whole class is printed: five rows for three learners give three
    // pages. The empty paper list leaves nothing between the colon and the full stop of the
    // weighting line.
    const QStringList pages = print(reply(QStringLiteral("draft"), {}), std::nullopt);
    ASSERT_EQ(pages.size(), 3);
    // The order in which the learners first appear in the results, which is the page order.
    const QStringList learners{QStringLiteral("Ɔsei Kwame"), QStringLiteral("Ama Mɛnsah"),
                               QStringLiteral("Ŋkansa Yaw")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages[i].contains(learners[i]));
        EXPECT_EQ(pages[i].count(QStringLiteral("Mock index number:")), 1);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("DRAFT — Unpublished preview")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Paper weighting: .")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1)));
    }
    // Ama's English row has a null percentage and a null grade; they print as Missing and Pending.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("English Language Missing Pending")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Mock index number: NOT ASSIGNED")));
}

TEST_F(MockReportPdfTest, ALongClassGivesOneSectionPerLearner) {
    QJsonArray results;
    for (int i = 1; i <= 30; ++i)
        results.append(result(QString::number(i), QStringLiteral("Learner %1").arg(i),
                              QStringLiteral("B9-%1").arg(i), "Mathematics", 50, 5));
    const QStringList pages = print({{QStringLiteral("sitting"), sitting("published", kPapers)},
                                     {QStringLiteral("results"), results}},
                                    std::nullopt);
    // An assertion that ends the test, since the lines below index the last page directly.
    ASSERT_EQ(pages.size(), 30);
    EXPECT_TRUE(pages[29].contains(QStringLiteral("Learner 30")));
    EXPECT_TRUE(pages[29].contains(QStringLiteral("Page 30")));
}

TEST_F(MockReportPdfTest, RefusesWhenNoRowIsSelectedOrTheSittingIsMalformed) {
    // Gives the message of a FormatError, or an empty string when the build succeeds, so an
    // unexpected success fails the comparison. An exception of another type leaves the lambda and
    // fails the test.
    const auto refusal = [](const QJsonObject& results, const std::optional<QString>& learner) {
        try {
            MockReportPdf::build(results, learner);
        } catch (const FormatError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(reply("published"), QStringLiteral("nobody")),
              QStringLiteral("No mock results to print."));
    // A reply with no results key at all is refused with the same sentence as an unknown learner.
    EXPECT_EQ(refusal({{QStringLiteral("sitting"), sitting("published", kPapers)}}, std::nullopt),
              QStringLiteral("No mock results to print."));
    // insert() replaces the sitting under its existing key, so this reply differs from a good one
    // just in its missing minima.
    QJsonObject noMinima = reply("published");
    QJsonObject bare = sitting("published", kPapers);
    bare.remove(QStringLiteral("grade_minima"));
    noMinima.insert(QStringLiteral("sitting"), bare);
    EXPECT_THROW(MockReportPdf::build(noMinima, std::nullopt), std::runtime_error);
}

} // namespace
} // namespace velmora::test
