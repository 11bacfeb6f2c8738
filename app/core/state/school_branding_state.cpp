#include "core/state/school_branding_state.h"

#include "core/state/value_notifier.h"

namespace velmora::app {

ValueNotifier& schoolBrandingRevision() {
    static ValueNotifier* revision = new ValueNotifier(0);
    return *revision;
}

} // namespace velmora::app
