/*
 * Forwards both calls to BackendClient's static functions and keeps no state of its own.
 */
#include "app/core/common/shared_client.h"

#include "platform/backend/backend_client.h"

namespace velmora::app {

backend::BackendClient& sharedClient() {
    return backend::BackendClient::instance();
}

bool hasSharedClient() {
    return backend::BackendClient::isInitialized();
}

} // namespace velmora::app
