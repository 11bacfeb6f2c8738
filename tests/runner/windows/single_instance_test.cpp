/*
 * Starts Velmora.exe twice in each round and checks that the second process passes its link to the
 * first one's window and leaves. Each process writes its own log, which tells apart what the two
 * did. The rounds differ in the state of the first window when the second start comes, but all
 * must end with that window visible, restored and in the foreground.
 */
#include "tests/runner/windows/windows_test_support.h"

#include <gtest/gtest.h>

namespace velmora::win {
namespace {

using test::Contains;
using test::ReadLines;

TEST(SingleInstance, ASecondStartHandsItsLinkToTheRunningWindowAndEndsWithZero) {
    enum class State { Shown, Minimised, HiddenBeforeItsFirstFrame };
    struct Case {
        const char* name;
        State state;
        std::wstring argument; // of the second start
        std::string link;      // as the module receives it
    };
    // The quotes only group the argument on the command line; splitting removes them, so the
    // module is expected to receive the bare link.
    const std::wstring invitationArgument =
        L"\"io.supabase.velmora://login-callback?invitation=abc&token=ɛɔŋ\"";
    const std::string invitation = "io.supabase.velmora://login-callback?invitation=abc&token=ɛɔŋ";
    const Case cases[] = {{"shown", State::Shown, invitationArgument, invitation},
                          // A voting phone's link on the public website.
                          {"minimised", State::Minimised,
                           L"\"https://velmora.app/#/student-vote?election=e1&station=k%2B1\"",
                           "https://velmora.app/#/student-vote?election=e1&station=k%2B1"},
                          {"hidden before its first frame", State::HiddenBeforeItsFirstFrame,
                           invitationArgument, invitation}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::wstring firstLog = folder.Place(L"first.log");
        const std::wstring secondLog = folder.Place(L"second.log");

        const bool hidden = c.state == State::HiddenBeforeItsFirstFrame;
        // A first frame delayed by 600,000 ms, ten minutes, keeps the window hidden for the whole
        // round.
        auto first = test::StartVelmora(L"", firstLog, hidden ? 600000 : 30);
        HWND window = test::WaitForWindowOf(*first);
        ASSERT_NE(window, nullptr);
        // Visibility cannot signal progress in the hidden case, so a log line from start-up is
        // awaited in every case before the second start.
        ASSERT_TRUE(test::WaitUntil(
            [&] { return Contains(ReadLines(firstLog), "registrar url_launcher"); }));
        if (hidden) {
            ASSERT_FALSE(IsWindowVisible(window));
        } else {
            ASSERT_TRUE(test::WaitUntil([&] { return IsWindowVisible(window) != FALSE; }));
        }
        if (c.state == State::Minimised) {
            ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(test::WaitUntil([&] { return IsIconic(window) != FALSE; }));
        }

        auto second = test::StartVelmora(c.argument, secondLog);
        EXPECT_EQ(second->WaitForExit(), 0U);
        // It neither started an engine nor opened a window of its own.
        EXPECT_TRUE(ReadLines(secondLog).empty());
        // Comparing the whole list also fails if any other runner window is open on the desktop.
        EXPECT_EQ(test::RunnerWindows(), std::vector<HWND>{window});

        // The second process may end before the first has logged the link, hence the wait.
        EXPECT_TRUE(test::WaitUntil([&] {
            return Contains(ReadLines(firstLog), "module app_links.deliverLink " + c.link);
        }));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(IsIconic(window));
        EXPECT_EQ(GetForegroundWindow(), window);

        // The first program has to be gone before the next round, or that round's own first start
        // would find it running.
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(first->WaitForExit(), 0U);
    }
}

} // namespace
} // namespace velmora::win
