// The hurried user at every width, on every page of the route table: every word is drawn whole on
// every page, each of its tabs (and the tabs they show), every dialog any button or menu entry
// opens and each tab of that dialog, on a wide window and at a phone's width, each on a page
// opened afresh: no label, check box, button, tab or heading is given less room than its text
// needs, nothing runs past the window's edge, no view hides its last rows under a scroll bar or
// scrolls where its scroll bar cannot be seen, and a file or print dialog opens inside the window.
#include "tests/app/widgets/hurried_widths.h"

namespace velmora::test {
namespace {

TEST_P(HurriedUserAtEveryWidth, EveryWordIsDrawnWholeAtEveryWidth) {
    // Sizes as the application draws them: its fonts, paddings and borders.
    app::initResources();
    app::AppTheme::apply(*qApp);
    // Each width on a page of its own, so that neither pass depends on what the other did.
    for (const int width : {420, 1366}) {
        SCOPED_TRACE("at " + std::to_string(width));
        ASSERT_NO_FATAL_FAILURE(freshPageAt(width));
        m_barsWalked.clear();
        ASSERT_NO_FATAL_FAILURE(walkPlace({}));
        RecordProperty("places at " + std::to_string(width), m_places);
        RecordProperty("steps at " + std::to_string(width), m_steps);
        RecordProperty("opened at " + std::to_string(width), m_opened);
        m_places = m_steps = m_opened = 0;
    }
    closeWhatOpened();
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUserAtEveryWidth, ::testing::ValuesIn(everyVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
