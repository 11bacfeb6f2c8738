// The hurried user at every width, on every page of the route table: every word is drawn whole on
// every page, each of its tabs (and the tabs they show), every dialog any button or menu entry
// opens and each tab of that dialog, on a wide window and at a phone's width, each on a page
// opened afresh: no label, check box, button, tab or heading is given less room than its text
// needs, nothing runs past the window's edge, no view hides its last rows under a scroll bar or
// scrolls where its scroll bar cannot be seen, and a file or print dialog opens inside the window.
#include "tests/app/widgets/hurried_widths.h"

namespace velmora::test {
namespace {

// Each width on a page of its own, so that neither depends on what the other did.
TEST_P(HurriedUserAtEveryWidth, EveryWordIsDrawnWholeAtAPhonesWidth) {
    ASSERT_NO_FATAL_FAILURE(walkEverythingAt(420));
}

TEST_P(HurriedUserAtEveryWidth, EveryWordIsDrawnWholeOnAWideWindow) {
    ASSERT_NO_FATAL_FAILURE(walkEverythingAt(1366));
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUserAtEveryWidth, ::testing::ValuesIn(everyVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
