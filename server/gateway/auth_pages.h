#pragma once

#include <string>

namespace velmora::gateway {

struct HttpRequest;

std::string htmlEscape(const std::string& value);

// The local stand-in for Google's consent page: asks for the address to sign in with.
std::string googleConsentPage(const HttpRequest& request);

// The backend's own site: where an e-mailed link ends when no application address was given
// (link "confirmed" or "expired"), and what any other visitor of "/" sees. A browser that opens
// the website's link to the voting station or the portal sign-in here is handed on to the
// application.
std::string sitePage(const std::string& link);

} // namespace velmora::gateway
