#pragma once

#include <string>

namespace velmora::gateway {

struct HttpRequest;

std::string htmlEscape(const std::string& value);

// The local stand-in for Google's consent page: asks for the address to sign in with.
std::string googleConsentPage(const HttpRequest& request);
// Its policy: no scripts, no styles, the form sent only to this backend, whose answer leads on
// to the application's link scheme or to the site the sign-in returns to (redirectTo, or the
// backend's own site).
std::string googleConsentPolicy(const std::string& redirectTo, const std::string& baseUrl);

// Where an e-mailed link ends when no application address was given: the page for the link
// "confirmed" or "expired"; empty for any other value (the website's own page is shown then).
std::string linkOutcomePage(const std::string& link);
// Its policy: the site's style sheet and nothing else.
std::string linkOutcomePolicy();

} // namespace velmora::gateway
