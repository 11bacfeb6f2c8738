/*
 * Hands every caller the same MarksDraftCleanup, built on the first call.
 */
#include "app/core/state/marks_draft_cleanup.h"

namespace velmora::app {

MarksDraftCleanup& MarksDraftCleanup::instance() {
    static MarksDraftCleanup cleanup;
    return cleanup;
}

} // namespace velmora::app
