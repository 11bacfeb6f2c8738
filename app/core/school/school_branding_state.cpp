/*
 * Keeps one shared counter, created on first use and never destroyed, so references stay valid.
 */
#include "app/core/school/school_branding_state.h"

#include "app/core/common/value_notifier.h"

namespace velmora::app::school {

ValueNotifier& schoolBrandingRevision() {
    static ValueNotifier* revision = new ValueNotifier(0);
    return *revision;
}

} // namespace velmora::app::school
