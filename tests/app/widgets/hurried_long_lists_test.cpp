// The hurried user in a school whose lists run longer and wider than the window (results and
// analytics included), on every staff page: every list scrolled to its end keeps its last row in
// view through whatever reloads it: the page's reload (F5), each control of that row (its forms
// saved as they stand, its questions answered safely) and the actions that mark a whole register;
// and every list that scrolls sideways, scrolled to its last column, keeps that column in view
// through F5; on a wide window and at a phone's width. So does the list of the support sheet that
// the help button opens over the dashboard, through its Refresh and a ticket opened from it and
// closed.
#include "tests/app/widgets/hurried_long_lists.h"

namespace velmora::test {
namespace {

TEST_P(HurriedUserOnLongLists, EveryListKeepsItsRowInViewThroughAReload) {
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("at " + std::to_string(width));
        window.resize(width, 900);
        ASSERT_NO_FATAL_FAILURE(backTo(-1, 0));
        const QList<int> tabs = tabsOnThePage();
        if (tabs.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(walkReloads(-1, 0));
            continue;
        }
        for (int bar = 0; bar < tabs.size(); ++bar) {
            for (int tab = 0; tab < tabs.at(bar); ++tab) {
                SCOPED_TRACE("tab " + std::to_string(tab));
                ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
                showTab(bar, tab);
                ASSERT_NO_FATAL_FAILURE(walkReloads(bar, tab));
            }
        }
    }
    if (GetParam().path != app::paths::dashboard)
        return;
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("support sheet at " + std::to_string(width));
        window.resize(width, 900);
        ASSERT_NO_FATAL_FAILURE(backTo(-1, 0));
        ASSERT_NO_FATAL_FAILURE(walkSupportSheet());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUserOnLongLists, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
