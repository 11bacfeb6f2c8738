/*
 * Builds the small HTML pages of the sign-in flow as strings, along with the content security
 * policies meant for them. Request values enter a page only through the escaping function;
 * everything else in it is fixed text. No state is kept between calls, but a page and its policy
 * have to change together.
 */
#include "auth_pages.h"

#include "http_message.h"
#include "velmora/build_settings.h"
#include "web_site.h"

namespace velmora::gateway {

// Works byte by byte in a single pass, so the ampersands it writes are not escaped again. Both
// quote characters are replaced, which makes the result fit inside a quoted attribute too.
std::string htmlEscape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string googleConsentPage(const HttpRequest& request) {
    // Carries a request value through the form post. The value is escaped but the name is not, so
    // pass only literal names.
    auto hidden = [&](const char* name) {
        return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
               htmlEscape(request.param(name)) + "\">";
    };
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in with Google</title>"
           "</head><body><h1>Sign in with Google</h1>"
           "<p>This local backend has no connection to Google. Enter the Google e-mail address to "
           "sign in with.</p><form method=\"post\" action=\"/auth/v1/authorize\">" +
           hidden("redirect_to") + hidden("code_challenge") + hidden("code_challenge_method") +
           "<label>E-mail <input type=\"email\" name=\"email\" required autofocus></label> "
           "<button type=\"submit\">Continue</button></form></body></html>";
}

std::string googleConsentPolicy(const std::string& redirectTo, const std::string& baseUrl) {
    std::string targets = std::string(" ") + build::deepLinkScheme + ":";
    std::string added;
    // Browsers may apply form-action to the redirect that answers the form, so its targets must be
    // listed. Only http and https origins are added, and just once when both addresses share one.
    for (const std::string& address : {redirectTo, baseUrl}) {
        const std::string origin = originOf(address);
        const bool web = origin.rfind("https://", 0) == 0 || origin.rfind("http://", 0) == 0;
        if (web && origin != added) {
            targets += " " + origin;
            added = origin;
        }
    }
    return "default-src 'none'; base-uri 'none'; form-action 'self'" + targets +
           "; frame-ancestors 'none'";
}

// base-uri, form-action and frame-ancestors do not fall back to default-src, so each is denied by
// name.
std::string linkOutcomePolicy() {
    return "default-src 'none'; style-src 'self'; base-uri 'none'; form-action 'none'; "
           "frame-ancestors 'none'";
}

std::string linkOutcomePage(const std::string& link) {
    // The link value only selects a fixed text and is never written into the page, so it needs no
    // escaping.
    std::string message;
    if (link == "expired")
        message = "<h1>This link is invalid or has expired</h1>"
                  "<p>Return to Velmora and ask for a new link.</p>";
    else if (link == "confirmed")
        message = "<h1>Your e-mail address is confirmed</h1>"
                  "<p>You can close this page and return to Velmora.</p>";
    else
        return {};
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Velmora</title>"
           "<link rel=\"stylesheet\" href=\"/site.css\"></head><body><div class=\"plain-page\">" +
           message + "</div></body></html>";
}

} // namespace velmora::gateway
