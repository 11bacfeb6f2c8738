/*
 * Starts the real Velmora.exe as a separate process and judges it from outside, by its exit code,
 * its windows and the lines it leaves in a log. Each test first plants a second module under the
 * working folder, so a load that followed the current directory would show up in that log. One
 * test takes the whole path from start to closed window; the other removes the program's own data
 * folder and expects exit code 1.
 */
#include "tests/runner/windows/windows_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::win {
namespace {

using test::Contains;
using test::ReadLines;

// A working folder holding data\app.so: a module that says so in the log when it is loaded.
std::wstring PlantModuleIn(const test::TempFolder& folder) {
    const std::wstring planted = folder.Place(L"start-here\\data\\app.so");
    std::filesystem::copy_file(test::BinFolder() + L"\\test-data\\planted_app.so", planted);
    return folder.path() + L"\\start-here";
}

TEST(Program, RunsTheModuleBesideItWithTheArgumentsAndEndsWithZeroWhenClosed) {
    test::TempFolder folder;
    const std::wstring log = folder.Place(L"first.log");
    const std::wstring workingFolder = PlantModuleIn(folder);
    // Five arguments come out of this line: the lone \xD83D has no UTF-8 form and arrives as an
    // empty argument, while the pair \xD83D\xDCDA arrives as the four bytes F0 9F 93 9A.
    auto program = test::StartVelmora(
        L"io.supabase.velmora://login-callback?recover=1 ɛ \"ɔ ŋ\" \xD83D \xD83D\xDCDA", log, 30,
        workingFolder);
    ASSERT_TRUE(program->started());
    HWND window = test::WaitForWindowOf(*program);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowVisible(window) != FALSE; }));

    const std::vector<std::string> lines = ReadLines(log);
    EXPECT_TRUE(Contains(lines, "module started"));
    EXPECT_FALSE(Contains(lines, "planted module loaded"));
    EXPECT_EQ(test::LinesStartingWith(lines, "argument "),
              (std::vector<std::string>{"argument io.supabase.velmora://login-callback?recover=1",
                                        "argument ɛ", "argument ɔ ŋ", "argument ",
                                        "argument \xF0\x9F\x93\x9A"}));
    EXPECT_TRUE(Contains(
        lines, "module app_links.setLaunchLink io.supabase.velmora://login-callback?recover=1"));

    // Posting returns at once, so WaitForExit is what gives the program time to shut down before
    // the log is read again.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0U);
    EXPECT_TRUE(Contains(ReadLines(log), "engine stopped"));
    EXPECT_TRUE(test::RunnerWindows().empty());
}

TEST(Program, EndsWithOneWhenTheEngineCannotStartAndNeverLoadsAModuleFromTheWorkingFolder) {
    test::TempFolder folder;
    const std::wstring log = folder.Place(L"alone.log");
    // A copy of the program without its data folder, started from a folder that holds one.
    const std::wstring alone = folder.Place(L"alone\\Velmora.exe");
    std::filesystem::copy_file(test::BinFolder() + L"\\Velmora.exe", alone);
    const std::wstring workingFolder = PlantModuleIn(folder);

    // The last argument picks the copy, so data\app.so exists in the working folder but not beside
    // the executable.
    auto program = test::StartVelmora(L"", log, 30, workingFolder, alone);
    ASSERT_TRUE(program->started());
    EXPECT_EQ(program->WaitForExit(), 1U);

    const std::vector<std::string> lines = ReadLines(log);
    EXPECT_TRUE(Contains(lines, "module could not be loaded"));
    EXPECT_FALSE(Contains(lines, "planted module loaded"));
    EXPECT_TRUE(test::RunnerWindows().empty());
}

} // namespace
} // namespace velmora::win
