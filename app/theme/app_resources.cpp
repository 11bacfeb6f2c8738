#include "app/theme/app_resources.h"

#include <QtGlobal>

// The resources live in a static library, so nothing registers them until asked.
static void initEmbeddedResources() {
    Q_INIT_RESOURCE(app_resources);
    Q_INIT_RESOURCE(app_fonts);
}

namespace velmora::app {

void initResources() {
    static const bool done = (initEmbeddedResources(), true);
    Q_UNUSED(done);
}

} // namespace velmora::app
