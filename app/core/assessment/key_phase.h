#pragma once

namespace velmora::app::assessment {

// The key phase of a Basic level, the one rule every screen and document uses: 2 for B2–B3, 3 for
// B4–B6, 4 for B7–B9 (a lower level counts as phase 2, a higher one as phase 4).
int keyPhaseOf(int level);

// Phase 4 follows the Common Core Programme (CCP), the phases below it the Standards-Based
// Curriculum (SBC).
bool followsCommonCore(int level);

} // namespace velmora::app::assessment
