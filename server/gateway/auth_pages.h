#pragma once

#include <string>

namespace velmora::gateway {

struct HttpRequest;

std::string htmlEscape(const std::string& value);

// The local stand-in for Google's consent page: asks for the address to sign in with.
std::string googleConsentPage(const HttpRequest& request);

// Where an e-mailed link ends when no application address was given: the page for the link
// "confirmed" or "expired"; empty for any other value (the website's own page is shown then).
std::string linkOutcomePage(const std::string& link);

} // namespace velmora::gateway
