/*
 * Maps a level to its phase by two upper bounds and derives the curriculum from it.
 */
#include "app/core/assessment/key_phase.h"

namespace velmora::app::assessment {

int keyPhaseOf(int level) {
    if (level < 4)
        return 2;
    if (level <= 6)
        return 3;
    return 4;
}

bool followsCommonCore(int level) {
    return keyPhaseOf(level) == 4;
}

} // namespace velmora::app::assessment
