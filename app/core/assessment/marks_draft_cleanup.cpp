/*
 * Creates the shared announcer on first use and returns that same object afterwards.
 */
#include "app/core/assessment/marks_draft_cleanup.h"

namespace velmora::app::assessment {

MarksDraftCleanup& MarksDraftCleanup::instance() {
    static MarksDraftCleanup cleanup;
    return cleanup;
}

} // namespace velmora::app::assessment
