/*
 * Shares one notifier among all callers; it is never deleted, so static destruction cannot end it.
 */
#include "app/core/state/school_branding_state.h"

#include "app/core/state/value_notifier.h"

namespace velmora::app {

ValueNotifier& schoolBrandingRevision() {
    static ValueNotifier* revision = new ValueNotifier(0);
    return *revision;
}

} // namespace velmora::app
