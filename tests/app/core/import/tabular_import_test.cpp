/*
 * Drives TabularImport::pick from file choice to decoded rows without a dialog. A fake chooser
 * hands back a prepared file or nothing, and runTask runs the coroutine and gives its result as a
 * plain value. The tests cover the extensions offered, the step from rows to records,
 * cancellation, an upper-case workbook name and a decoding error that leaves the coroutine as an
 * exception.
 */
#include "app/core/import/tabular_import.h"
#include "platform/base/errors.h"
#include "platform/documents/xlsx_writer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using velmora::FormatError;
using velmora::app::ChosenFile;
using velmora::app::TabularImport;
using velmora::app::TabularRows;
using velmora::test::runTask;

namespace {

// Stands in for the open-file dialog: records the filter and answers with a fixed choice.
struct FakeChooser {
    std::optional<ChosenFile> answer;
    // A pointer, so that the const call operator can still write the list and the test can read it
    // afterwards. It is written without a null check.
    QStringList* seenExtensions;
    QCoro::Task<std::optional<ChosenFile>> operator()(const QStringList& extensions) const {
        *seenExtensions = extensions;
        co_return answer;
    }
};

std::optional<TabularRows> pick(std::optional<ChosenFile> answer, QStringList* seen = nullptr) {
    QStringList ignored;
    return runTask(TabularImport::pick(FakeChooser{std::move(answer), seen ? seen : &ignored}));
}

} // namespace

TEST(TabularImportTest, PicksAndDecodesTheChosenFile) {
    QStringList extensions;
    const auto rows =
        pick(ChosenFile{"marks.csv", "student_code,sba,exams\nS1,30,60\n"}, &extensions);
    EXPECT_EQ(extensions, (QStringList{"csv", "xlsx", "tsv"}));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (TabularRows{{"student_code", "sba", "exams"}, {"S1", "30", "60"}}));
    const auto records = TabularImport::records(*rows, {"student_code", "sba", "exams"},
                                                {"student_code", "sba", "exams"});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value("exams"), "60");
}

TEST(TabularImportTest, CancellingGivesNothing) {
    EXPECT_FALSE(pick(std::nullopt).has_value());
}

TEST(TabularImportTest, ReadsUpperCaseXlsxNamesAsWorkbooks) {
    velmora::documents::XlsxWriter writer;
    auto& sheet = writer.addSheet("Learners");
    sheet.writeHeader(0, {"Student Code", "Full Name", "Date of Birth"});
    sheet.writeText(1, 0, "S1");
    // The padding must be trimmed away, and the date cell must come back as ISO text, not in its
    // display format.
    sheet.writeText(1, 1, QStringLiteral("  Ama Ɔfori "));
    sheet.writeDate(1, 2, QDate(2013, 5, 4), "d mmm yyyy");
    const auto rows = pick(ChosenFile{"class.XLSX", writer.save()});
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (TabularRows{{"Student Code", "Full Name", "Date of Birth"},
                                  {"S1", QStringLiteral("Ama Ɔfori"), "2013-05-04"}}));
}

TEST(TabularImportTest, DecodingFailuresReachTheCaller) {
    try {
        pick(ChosenFile{"marks.csv", "a\n\"open\n"});
        // Reached only if pick returns normally, which would mean that the parser's exception was
        // lost on its way through the coroutine.
        ADD_FAILURE() << "no failure";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), "An import value has an unclosed quotation mark.");
    }
}
