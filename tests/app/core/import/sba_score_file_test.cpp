// The SBA score template and the check of a filled-in score file: files as a teacher brings them
// (CSV, TSV, our template, a workbook saved by another program) through the import's decoding
// into validated scores or the sentence that refuses them.
#include "app/core/assessment/sba_score_import.h"
#include "app/core/assessment/sba_score_template.h"
#include "app/core/import/tabular_workbook.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_writer.h"
#include "tests/app/core/import/workbook_fixtures.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using velmora::FormatError;
using velmora::app::TabularRows;
using velmora::app::TabularWorkbook;
using velmora::app::assessment::SbaScoreImport;
using velmora::app::assessment::SbaScoreRow;
using velmora::app::assessment::SbaScoreTemplate;
using namespace velmora::test;

namespace {

// Runs score files through decoding and validation, and builds templates that are read back,
// filled in and imported again. The outcome helper turns either result into a list of strings, so
// accepted and refused files can be compared in the same table. The template tests use the same
// class of three, extended where a case needs a missing, blank or repeated code. The last test
// joins both halves: a created workbook passes through external Python scripts and returns to the
// import. This title and the maximum below describe the activity that the files are checked
// against by default.
const QString title = QStringLiteral("Class test 1");
constexpr double maximum = 20;

// Code and name are JSON values and not strings, so that a case can pass null for either.
QJsonObject learner(const QString& id, const QJsonValue& code, const QJsonValue& name) {
    return {{QStringLiteral("student_id"), id},
            {QStringLiteral("student_code"), code},
            {QStringLiteral("full_name"), name}};
}

// The third code carries blanks on both sides. Files that write S03 must still find this learner,
// so codes have to be trimmed on the class side as well as in the file.
QJsonArray classOfThree() {
    return {
        learner(QStringLiteral("id-ama"), QStringLiteral("S01"), QStringLiteral("Ama Mensah")),
        learner(QStringLiteral("id-kofi"), QStringLiteral("S02"), QStringLiteral("Kofi Boateng")),
        learner(QStringLiteral("id-esi"), QStringLiteral(" S03 "), QStringLiteral("Esi Owusu"))};
}

// The scores as "code=score" in file order, or the sentence that refused the file.
QStringList outcome(const QByteArray& bytes, const QString& extension,
                    const QJsonArray& learners = classOfThree(), double activityMaximum = maximum) {
    // Decoding and validation share one try block because a refusal can come from either: a
    // formula or a second sheet is one kind, a bad mark another. An exception of another type is
    // not caught and fails the test.
    try {
        const TabularRows rows = TabularWorkbook::decode(bytes, extension);
        QStringList scores;
        // The number is printed in its shortest form, so 7.10 in a file is expected as 7.1.
        for (const SbaScoreRow& row :
             SbaScoreImport::validate(rows, learners, title, activityMaximum))
            scores.append(row.studentCode + QStringLiteral("=") + QString::number(row.score));
        return scores;
    } catch (const FormatError& error) {
        // A refusal is a list with one entry, and none of the scores read before the faulty row
        // appear beside it.
        return {error.message()};
    }
}

// The two required headers are spread over two sheets. The expected refusal names the number of
// populated sheets and not a missing column, so that check has to come first.
QByteArray twoFilledSheets() {
    velmora::documents::XlsxWriter writer;
    writer.addSheet(QStringLiteral("Scores")).writeText(0, 0, QStringLiteral("student_code"));
    writer.addSheet(QStringLiteral("More")).writeText(0, 0, QStringLiteral("score"));
    return writer.save();
}

// B2 holds the formula 10+2 together with its stored result 12. That result would be a valid mark,
// yet the file must be refused because a formula is present.
QByteArray withFormula() {
    WorkbookXml book;
    book.sheets.append({QStringLiteral("Scores"),
                        inlineRow(1, {QStringLiteral("student_code"), QStringLiteral("score")}) +
                            QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>S01"
                                           "</t></is></c><c r=\"B2\"><f>10+2</f><v>12</v></c>"
                                           "</row>")});
    return craftedWorkbook(book);
}

// The table puts "Row n: " before these two sentences. The limit is written as 20.0 although the
// activity's maximum is the number 20.
const QString badScore = QStringLiteral("enter a score from 0 to 20.0 with up to two decimals.");
const QString notEnrolled = QStringLiteral("use a unique student code enrolled in this class.");

// The expected list holds either the scores in file order or a single refusal sentence.
struct FileCase {
    const char* name;
    QByteArray bytes;
    QString extension;
    QStringList expected;
};

TEST(SbaScoreFile, FilesGiveTheirScoresOrTheSentenceThatRefusesThem) {
    // Row numbers count the header as row 1 and leave out blank lines: in the duplicate case the
    // repeated S01 stands on the fifth line of the text but is reported as row 4. Checks on code,
    // title and maximum also apply to rows with a blank score, which is why that repeat and the
    // emptied maximum are refused. The maximum is compared as a number, so 20.00 matches 20. The
    // text 1e1 would be 10 and within range, but exponents are not accepted.
    const QList<FileCase> cases{
        {"headers in either order, other case and spaces",
         " SCORE ,Student Code\n12.5,S02\n,S01\n7.10, S03 \n",
         QStringLiteral("csv"),
         {QStringLiteral("S02=12.5"), QStringLiteral("S03=7.1")}},
        {"a row without a code",
         "student_code,score\nS01,4\n,5\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 3: ") + notEnrolled}},
        {"good",
         "student_code,score\nS02,12.5\nS01,\nS03,7.10\n",
         QStringLiteral("csv"),
         {QStringLiteral("S02=12.5"), QStringLiteral("S03=7.1")}},
        {"tab separated with the maximum and zero",
         "student_code\tscore\nS01\t20\nS02\t0\n",
         QStringLiteral("tsv"),
         {QStringLiteral("S01=20"), QStringLiteral("S02=0")}},
        {"unknown learner",
         "student_code,score\nS01,4\nS09,5\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 3: ") + notEnrolled}},
        {"codes compare with letter case",
         "student_code,score\ns01,4\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 2: ") + notEnrolled}},
        {"duplicate learner, the repeat blank",
         "student_code,score\nS01,5\nS02,6\n\nS01,\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 4: ") + notEnrolled}},
        {"mark above the maximum",
         "student_code,score\nS01,20.01\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 2: ") + badScore}},
        {"more than two decimals",
         "student_code,score\nS01,7.125\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 2: ") + badScore}},
        {"negative",
         "student_code,score\nS01,-1\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 2: ") + badScore}},
        {"not a plain decimal",
         "student_code,score\nS01,1e1\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 2: ") + badScore}},
        {"empty file",
         "",
         QStringLiteral("csv"),
         {QStringLiteral("Choose a file containing a header and data rows.")}},
        {"header only",
         "student_code,score\n",
         QStringLiteral("csv"),
         {QStringLiteral("The file needs a header and at least one data row.")}},
        {"only blank scores",
         "student_code,score\nS01,\nS02,\n",
         QStringLiteral("csv"),
         {QStringLiteral("No scores to import. Blank scores preserve existing marks.")}},
        {"a column the import does not know",
         "student_code,score,name\nS01,4,Ama\n",
         QStringLiteral("csv"),
         {QStringLiteral("Supported columns: student_code, full_name, score, activity_title, "
                         "max_score.")}},
        {"no score column",
         "student_code,full_name\nS01,Ama\n",
         QStringLiteral("csv"),
         {QStringLiteral("Use unique headers including: student_code, score.")}},
        {"another activity's template",
         "student_code,score,activity_title,max_score\nS01,4,Class test 1,20\nS02,5,Class "
         "test 2,20\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 3: this template belongs to a different activity. Select the "
                         "correct activity or download a fresh template.")}},
        {"maximum emptied",
         "student_code,score,max_score\nS01,4,20.00\nS02,5,\n",
         QStringLiteral("csv"),
         {QStringLiteral("Row 3: the template maximum does not match this activity. Download a "
                         "fresh template.")}},
        {"formulas",
         withFormula(),
         QStringLiteral("xlsx"),
         {QStringLiteral("Replace spreadsheet formulas with values before importing.")}},
        {"wrong sheet count",
         twoFilledSheets(),
         QStringLiteral("xlsx"),
         {QStringLiteral("Use one populated worksheet per import file.")}},
    };
    for (const FileCase& file : cases)
        EXPECT_EQ(outcome(file.bytes, file.extension), file.expected) << file.name;
}

// These refusals depend on the class list, the activity or the number of rows, while the scores in
// the file are valid or blank.
TEST(SbaScoreFile, TheClassAndTheActivityMustAllowAnImport) {
    const QByteArray file = "student_code,score\nS01,4\n";
    // Two learners share S01 here, so a score for that code could not be given to one of them with
    // certainty.
    QJsonArray twins = classOfThree();
    twins.append(learner(QStringLiteral("id-twin"), QStringLiteral("S01"), QStringLiteral("Twin")));
    EXPECT_EQ(outcome(file, QStringLiteral("csv"), twins),
              QStringList{QStringLiteral("Student code S01 is duplicated in this class. Ask your "
                                         "administrator to correct it.")});
    // A learner without a code cannot be named, but does not stop the others.
    QJsonArray uncoded = classOfThree();
    uncoded.append(learner(QStringLiteral("id-new"), QJsonValue(), QStringLiteral("New")));
    EXPECT_EQ(outcome(file, QStringLiteral("csv"), uncoded), QStringList{QStringLiteral("S01=4")});
    // Infinity is greater than zero, so a check for a positive maximum alone would let it through.
    for (const double invalid : {0.0, -5.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(outcome(file, QStringLiteral("csv"), classOfThree(), invalid),
                  QStringList{QStringLiteral("Select an activity with a valid maximum.")});

    // The 1,001 rows repeat one code and have no scores, so they also break the rule on
    // duplicates. The expected sentence shows that the row limit is checked before the rows
    // themselves.
    QByteArray tooMany = "student_code,score\n";
    for (int row = 0; row < 1001; ++row)
        tooMany += "S01,\n";
    EXPECT_EQ(outcome(tooMany, QStringLiteral("csv")),
              QStringList{QStringLiteral("Import at most 1,000 learners at a time.")});
}

// Gives the refusal sentence, or "(made)" when creation succeeds, so that both results fit one
// expected column. The workbook itself is dropped.
QString templateFailure(const QJsonArray& learners, const QString& name, double activityMaximum) {
    try {
        SbaScoreTemplate::create(name, learners, activityMaximum);
    } catch (const FormatError& error) {
        return error.message();
    }
    return QStringLiteral("(made)");
}

// Codes are padded to four digits, from C0000 on, and the running number keeps them unique. A
// class of 1,001 therefore breaks the size limit and no other rule.
QJsonArray numberedClass(int size) {
    QJsonArray learners;
    for (int i = 0; i < size; ++i)
        learners.append(learner(QString::number(i),
                                QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0')),
                                QStringLiteral("Learner %1").arg(i)));
    return learners;
}

// The template is stricter than the import about codes: a learner without one stops the template,
// while the import ignores that learner and goes on.
TEST(SbaScoreTemplate, IsMadeOnlyForAClassWithUniqueCodesAndAValidActivity) {
    const QString size = QStringLiteral("A template requires 1 to 1,000 enrolled learners.");
    const QString activity = QStringLiteral("Select an activity with a valid title and maximum.");
    const QString codes =
        QStringLiteral("Correct missing or duplicate student codes before downloading a template.");
    // This code consists of two blanks, so it counts as missing once trimmed.
    QJsonArray blankCode = classOfThree();
    blankCode.append(learner(QStringLiteral("x"), QStringLiteral("  "), QStringLiteral("Yaw")));
    // S03 equals the existing " S03 " only after trimming, so comparing the raw codes would miss
    // the repeat.
    QJsonArray repeated = classOfThree();
    repeated.append(learner(QStringLiteral("x"), QStringLiteral("S03"), QStringLiteral("Yaw")));
    // The sizes 1,000 and 1,001 stand on either side of the limit. The blank title is a space and
    // a no-break space, so trimming must cover more than ASCII blanks.
    const struct {
        const char* name;
        QJsonArray learners;
        QString title;
        double maximum;
        QString expected;
    } cases[] = {
        {"a thousand learners", numberedClass(1000), title, maximum, QStringLiteral("(made)")},
        {"no learners", QJsonArray(), title, maximum, size},
        {"1,001 learners", numberedClass(1001), title, maximum, size},
        {"blank title", classOfThree(), QStringLiteral(" \u00a0"), maximum, activity},
        {"maximum 0", classOfThree(), title, 0, activity},
        {"a blank code", blankCode, title, maximum, codes},
        {"a code twice, once with spaces", repeated, title, maximum, codes},
    };
    for (const auto& one : cases)
        EXPECT_EQ(templateFailure(one.learners, one.title, one.maximum), one.expected) << one.name;
}

// The file is closed when the QFile goes out of scope, which writes out its buffer before another
// process opens the returned path. The folder must outlive that path, because QTemporaryDir
// removes its contents when destroyed.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Runs a script to its end, waiting at most 30 seconds, and gives back its standard output. An
// exit code other than 0 fails the test with the script's error text, but the caller still
// continues with whatever was printed.
QByteArray runPython(const QString& script, const QStringList& arguments) {
    QProcess python;
    // The system interpreter is preferred, and otherwise python3 is looked up on the search path.
    const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    python.start(interpreter, QStringList{script} + arguments);
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

TEST(SbaScoreTemplate, ReadsBackUnchangedAndImportsOnceFilledIn) {
    QJsonArray learners = classOfThree();
    // The two added learners stand at the end of the class but belong at the front of the sheet,
    // so the expected rows also prove the sorting. With letter case counted, "ama" would come
    // after "Kofi Boateng".
    learners.append(
        learner(QStringLiteral("id-ama2"), QStringLiteral("S00"), QStringLiteral("ama")));
    learners.append(learner(QStringLiteral("id-anon"), QStringLiteral("S09"), QJsonValue()));
    // The title is given with outer blanks and must appear trimmed in the sheet, since the import
    // compares it with the activity's title.
    const QByteArray workbook =
        SbaScoreTemplate::create(QStringLiteral(" Class test 1 "), learners, maximum);

    // Our reader: the learners sorted by name (none first), Ama and ama by code.
    const TabularRows rows = TabularWorkbook::decode(workbook, QStringLiteral("xlsx"));
    // The blanks around S03 are gone, the missing name is an empty cell and the score column is
    // left for the teacher. Title and maximum are repeated in each data row, which lets the import
    // check them row by row.
    const TabularRows expected{
        {"student_code", "full_name", "score", "activity_title", "max_score"},
        {"S09", "", "", "Class test 1", "20"},
        {"S00", "ama", "", "Class test 1", "20"},
        {"S01", "Ama Mensah", "", "Class test 1", "20"},
        {"S03", "Esi Owusu", "", "Class test 1", "20"},
        {"S02", "Kofi Boateng", "", "Class test 1", "20"},
    };
    EXPECT_EQ(rows, expected);
    // An untouched template passes the checks on headers, codes, title and maximum, and is refused
    // just for having no scores.
    EXPECT_EQ(outcome(workbook, QStringLiteral("xlsx"), learners),
              QStringList{QStringLiteral("No scores to import. Blank scores preserve existing "
                                         "marks.")});

    // An independent reader sees the layout a teacher is shown.
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("template.xlsx"), workbook);
    // The script prints the workbook as JSON, which is the source of the layout checks that
    // follow.
    const QJsonObject book =
        QJsonDocument::fromJson(
            runPython(sourcePath(QStringLiteral("tests/platform/documents/read_with_openpyxl.py")),
                      {path}))
            .object();
    EXPECT_EQ(book["active"].toString(), SbaScoreTemplate::sheetName);
    const QJsonArray sheets = book["sheets"].toArray();
    // This has to stop the test, because taking the first element of an empty array below is not
    // allowed.
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets.first().toObject();
    const QJsonObject widths = sheet["widths"].toObject();
    const std::pair<const char*, double> expectedWidths[] = {
        {"A", 20}, {"B", 34}, {"C", 14}, {"D", 38}, {"E", 15}};
    // The tolerance leaves room for small differences between the width requested and the width
    // stored in the file.
    for (const auto& [column, width] : expectedWidths)
        EXPECT_NEAR(widths[column].toDouble(), width, 0.75) << column;
    // Cells are indexed by reference, such as C1. A missing cell gives an empty object, so the
    // comparisons below fail without a crash.
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue& cell : sheet["cells"].toArray())
        cells.insert(cell["ref"].toString(), cell.toObject());
    const QJsonObject header = cells.value(QStringLiteral("C1"));
    EXPECT_EQ(header["value"].toString(), QStringLiteral("score"));
    EXPECT_TRUE(header["bold"].toBool());
    // Colours are written with the opacity first, so the leading FF means fully opaque.
    EXPECT_EQ(header["fill"].toString(), QStringLiteral("FF174A87"));
    EXPECT_EQ(header["font_colour"].toString(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(header["size"].toDouble(), 11);
    // The format @ marks the cell as text, so a spreadsheet does not turn a typed code such as 007
    // into the number 7.
    EXPECT_EQ(cells.value(QStringLiteral("A2"))["format"].toString(), QStringLiteral("@"));
    EXPECT_EQ(cells.value(QStringLiteral("A2"))["fill"].toString(), QStringLiteral("FFFFFFFF"));
    // The maximum must be stored as a number and not as text, and the format in the next check
    // shows it as 20.00.
    EXPECT_EQ(cells.value(QStringLiteral("E2"))["value"].toObject()["number"].toDouble(), 20);
    EXPECT_EQ(cells.value(QStringLiteral("E2"))["format"].toString(), QStringLiteral("0.00"));

    // Filled in and saved by another program, it imports the typed scores only.
    const QString filled = folder.filePath(QStringLiteral("filled.xlsx"));
    // By the sorted rows above, C3 belongs to S00, C4 to S01 and C6 to S02. Rows 2 and 5 stay
    // blank.
    runPython(sourcePath(QStringLiteral("tests/app/core/import/fill_with_openpyxl.py")),
              {path, filled, "C3=12.5", "C6=20", "C4=0"});
    QFile saved(filled);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The scores come back in sheet order and not in the order they were typed. The 0 for S01
    // counts as a mark, while the blank cells of S09 and S03 are left out.
    EXPECT_EQ(outcome(saved.readAll(), QStringLiteral("xlsx"), learners),
              (QStringList{QStringLiteral("S00=12.5"), QStringLiteral("S01=0"),
                           QStringLiteral("S02=20")}));
}

} // namespace
