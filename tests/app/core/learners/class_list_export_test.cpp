// The class list documents read back: the workbook by our reader and by openpyxl, the PDF by
// pdftotext and pdfinfo.
#include "app/core/learners/class_list_export.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_reader.h"
#include "tests/support/pdf_text.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::app {
namespace {

// The struct takes the class before the school, while the documents print them the other way
// round, as "Hill School - B5 Gold". The teacher and the year follow the labels "Class teacher:"
// and "Academic year:". Every test shares these texts, so a change here must be carried into the
// expected lines below.
const learners::ClassListHeading heading{"B5 Gold", "Hill School", "Ama Mensah", "2026/2027"};

// Sends made-up learners through the app's own `prepare` and `groups`, so the exports get groups
// shaped as the app shapes them. With `separate` each gender that has learners becomes a group of
// its own; without it all learners share one group called "Learners".
learners::ClassListGroups groupsOf(int girls, int boys, int unspecified, bool separate) {
    QJsonArray learners;
    // Numbering starts again at 0 for each call, so the prefix is what keeps ids and codes of
    // different genders apart.
    const auto add = [&](int count, const QString& gender, const QString& prefix) {
        for (int i = 0; i < count; ++i) {
            // Girl 0 gets the id Girl0, the name "Girl Learner 00", the code Girl100 and the birth
            // date 2014-03-01. The remainder by 28 keeps the day valid for any count: learner 31
            // gets day 4, where plain counting would give 32 March.
            QJsonObject row{
                {"id", prefix + QString::number(i)},
                {"full_name", prefix + QStringLiteral(" Learner %1").arg(i, 2, 10, QChar('0'))},
                {"student_code", prefix + QString::number(100 + i)},
                {"gender", gender}};
            // Every fifth learner has no birth date.
            if (i % 5 != 4)
                row.insert("date_of_birth",
                           QStringLiteral("2014-03-%1").arg(1 + i % 28, 2, 10, QChar('0')));
            learners.append(row);
        }
    };
    add(girls, "Female", "Girl");
    add(boys, "Male", "Boy");
    // An empty gender is what puts a learner in the "Unspecified" group.
    add(unspecified, "", "Child");
    return learners::ClassListData::groups(learners::ClassListData::prepare(learners, "all", false),
                                           separate);
}

// The file is closed when `file` goes out of scope, so the bytes are on disk before the caller
// hands the path to another program. The folder removes itself when destroyed and must outlive
// every use of the path.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Runs the script as a separate process and parses the JSON it prints. Output that is not a JSON
// object gives an empty object, so the caller's expectations then fail on empty values as well as
// on the exit code.
QJsonObject readIndependently(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {test::sourcePath(QStringLiteral("tests/platform/documents/read_with_openpyxl.py")), path});
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Keyed by reference, such as "A1", so that `contains` can tell an absent cell. The tests hold the
// result const: there `[]` on a missing key returns an empty object, while on a non-const hash it
// would insert the key and spoil later `contains` checks.
QHash<QString, QJsonObject> cellsOf(const QJsonObject& sheet) {
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue& cell : sheet["cells"].toArray())
        cells.insert(cell["ref"].toString(), cell.toObject());
    return cells;
}

// The sheet has its heading in rows 1 to 4, an empty row 5, the column headers in row 6 and
// learners from row 7, so girl number i stands in row 7 + i.
TEST(ClassListExportTest, WorkbookHasASheetPerGroupWithStyledRowsAndRealDates) {
    const QByteArray bytes =
        learners::ClassListExport::excel(heading, groupsOf(6, 3, 1, true), true);
    QTemporaryDir folder;
    const QJsonObject book = readIndependently(writeFile(folder, "list.xlsx", bytes));
    EXPECT_EQ(book["active"].toString(), "Girls");
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[1]["name"].toString(), "Boys");
    EXPECT_EQ(sheets[2]["name"].toString(), "Unspecified");

    const QHash<QString, QJsonObject> girls = cellsOf(sheets[0].toObject());
    EXPECT_EQ(girls["A1"]["value"].toString(), "Hill School - B5 Gold");
    EXPECT_EQ(girls["A2"]["value"].toString(), "Academic year: 2026/2027");
    EXPECT_EQ(girls["A3"]["value"].toString(), "Class teacher: Ama Mensah");
    EXPECT_EQ(girls["A4"]["value"].toString(), "Girls: 6 learners");
    EXPECT_FALSE(girls.contains("A5"));
    const QStringList headers{"No.", "Student code", "Name", "Gender", "Date of birth"};
    for (int column = 0; column < headers.size(); ++column) {
        const QJsonObject cell = girls[QString(QChar('A' + column)) + "6"];
        EXPECT_EQ(cell["value"].toString(), headers[column]);
        EXPECT_TRUE(cell["bold"].toBool());
        // Only the last six digits are compared, which leaves out any alpha digits in front of the
        // colour.
        EXPECT_EQ(cell["fill"].toString().right(6), "174A87");
    }
    // Numbers and dates come wrapped in an object that names their type, texts as plain strings. A
    // position stored as text would therefore read as 0 here and fail.
    EXPECT_EQ(girls["A7"]["value"]["number"].toDouble(), 1);
    EXPECT_EQ(girls["B7"]["value"].toString(), "Girl100");
    // "@" is the spreadsheet format for text. It keeps a code made of digits, such as 007, from
    // being taken for a number.
    EXPECT_EQ(girls["B7"]["format"].toString(), "@");
    EXPECT_EQ(girls["C7"]["value"].toString(), "Girl Learner 00");
    EXPECT_EQ(girls["E7"]["value"]["date"].toString(), "2014-03-01");
    EXPECT_EQ(girls["E7"]["format"].toString(), "dd mmm yyyy");
    // Rows alternate white and pale blue from the first learner row.
    EXPECT_EQ(girls["A9"]["fill"].toString().right(6), "FFFFFF");
    EXPECT_EQ(girls["A10"]["fill"].toString().right(6), "F0F5FB");
    // The fifth girl has no birth date: her date cell holds nothing.
    EXPECT_EQ(girls["C11"]["value"].toString(), "Girl Learner 04");
    EXPECT_FALSE(girls.contains("E11"));
    const QJsonObject widths = sheets[0]["widths"].toObject();
    EXPECT_NEAR(widths["C"].toDouble(), 38, 1);
    EXPECT_NEAR(widths["E"].toDouble(), 20, 1);

    // Our own reader sees the same cells, the dates as dates.
    const QList<documents::XlsxSheet> read = documents::XlsxReader::read(bytes, {20971520});
    // Stops the test on a wrong count, because indexing a QList past its end is undefined.
    ASSERT_EQ(read.size(), 3);
    // The reader counts rows and columns from zero, so cell(6, 4) is E7 and cell(3, 0) is A4.
    EXPECT_EQ(read[0].cell(6, 4).kind, documents::XlsxCell::Kind::Date);
    EXPECT_EQ(read[0].cell(6, 4).value.toDate(), QDate(2014, 3, 1));
    EXPECT_EQ(read[2].cell(3, 0).value.toString(), "Unspecified: 1 learners");
}

TEST(ClassListExportTest, WithoutDatesOfBirthTheWorkbookHasFourColumnsInOneSheet) {
    const QByteArray bytes =
        learners::ClassListExport::excel(heading, groupsOf(2, 2, 0, false), false);
    QTemporaryDir folder;
    const QJsonArray sheets =
        readIndependently(writeFile(folder, "list.xlsx", bytes))["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]["name"].toString(), "Learners");
    const QHash<QString, QJsonObject> cells = cellsOf(sheets[0].toObject());
    EXPECT_EQ(cells["A4"]["value"].toString(), "Learners: 4 learners");
    EXPECT_EQ(cells["D6"]["value"].toString(), "Gender");
    EXPECT_FALSE(cells.contains("E6"));
    // The column must be gone altogether, with no width left behind for it.
    EXPECT_FALSE(sheets[0]["widths"].toObject().contains("E"));

    // `ADD_FAILURE` records the failure without throwing, so it cannot land in the catch block. An
    // exception of another type leaves the test body and fails the test too.
    try {
        learners::ClassListExport::excel(heading, {}, true);
        ADD_FAILURE() << "an empty export was written";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), "No learners to export.");
    }
}

TEST(ClassListExportTest, PdfRepeatsHeadingsAndCountsPagesOverTheWholeFile) {
    QTemporaryDir folder;
    // 60 learners continue on a second page.
    const QString long_ =
        writeFile(folder, "long.pdf",
                  learners::ClassListExport::pdf(heading, groupsOf(30, 30, 0, false), true));
    ASSERT_EQ(test::pdfPageCount(long_), 2);
    // A4 upright, in points.
    EXPECT_EQ(test::pdfPageSize(long_), QSize(595, 842));
    // pdftotext ends each page with a form feed. Without skipping empty parts, the piece after the
    // last one would make two pages count as three.
    const QStringList pages = test::pdfText(long_).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    for (int page = 0; page < 2; ++page) {
        // Runs of spaces and line breaks become single spaces, so a text of several words is found
        // however the page was laid out.
        const QString text = pages[page].simplified();
        for (const QString& expected :
             {QString("Hill School - B5 Gold"), QString("Academic year: 2026/2027"),
              QString("Class teacher: Ama Mensah"), QString("Learners: 60 learners"),
              QString("Student code"), QString("Date of birth"),
              QStringLiteral("Page %1 of 2").arg(page + 1)})
            EXPECT_TRUE(text.contains(expected)) << page << " " << expected.toStdString();
    }
    EXPECT_TRUE(pages[0].contains("01/03/2014"));

    // Two short sections: each on its own page, numbered over the file.
    const QString sections =
        writeFile(folder, "sections.pdf",
                  learners::ClassListExport::pdf(heading, groupsOf(3, 2, 0, true), false));
    // A new section starts a new page even when the last one has room, but the page number runs
    // on: the boys get "Page 2 of 2", not "Page 1 of 1".
    const QStringList sectionPages = test::pdfText(sections).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(sectionPages.size(), 2);
    EXPECT_TRUE(sectionPages[0].simplified().contains("Girls: 3 learners"));
    EXPECT_TRUE(sectionPages[0].simplified().contains("Page 1 of 2"));
    EXPECT_TRUE(sectionPages[1].simplified().contains("Boys: 2 learners"));
    EXPECT_TRUE(sectionPages[1].simplified().contains("Page 2 of 2"));
    EXPECT_FALSE(sectionPages[0].contains("Date of birth"));
}

} // namespace
} // namespace velmora::app
