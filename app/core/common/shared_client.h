#pragma once

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// The process-wide backend client the services use unless they are given another (tests give
// their own). Pages never touch the client: they make services, which default to this one.
backend::BackendClient& sharedClient();
// Whether the process-wide client exists (a build without a backend never makes one).
bool hasSharedClient();

} // namespace velmora::app
