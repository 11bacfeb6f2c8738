#include "auth_pages.h"

#include "http_message.h"
#include "velmora/build_settings.h"

namespace velmora::gateway {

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

namespace {

// The website's links to the voting station and the portal sign-in carry the page in their
// fragment, which never reaches the server: the browser reads it here and hands the same page on
// to the application through its own scheme (the desktop entry opens Velmora with it, or the
// running Velmora takes it over). Only those two pages are handed on, and the fragment only ever
// becomes the end of an address, never part of the page.
std::string handOverScript() {
    const std::string target = std::string(build::deepLinkScheme) + "://login-callback/";
    return "<script>(function () {"
           "if (!/^#\\/(student-vote|portal-login)(\\?[^#]*)?$/.test(location.hash)) return;"
           "var target = \"" +
           target +
           "\" + location.hash;"
           "document.getElementById(\"site\").hidden = true;"
           "document.getElementById(\"handover\").hidden = false;"
           "document.getElementById(\"open\").href = target;"
           "location.replace(target);"
           "})();</script>";
}

} // namespace

std::string sitePage(const std::string& link) {
    std::string message;
    if (link == "expired")
        message = "<h1>This link is invalid or has expired</h1>"
                  "<p>Return to Velmora and ask for a new link.</p>";
    else if (link == "confirmed")
        message = "<h1>Your e-mail address is confirmed</h1>"
                  "<p>You can close this page and return to Velmora.</p>";
    else
        // Where any other visitor lands: the page cannot tell why they came, so it says only what
        // holds for everyone.
        message = "<h1>Velmora school server</h1>"
                  "<p>This is the address of a school's Velmora server; there is nothing to do "
                  "on this page.</p>"
                  "<p>Parents and learners sign in from \"Parent &amp; learner portal\" on "
                  "Velmora's sign-in page, with the school code and the e-mail address the "
                  "school registered. A "
                  "parent without a password chooses \"Set or reset my password\" there.</p>"
                  "<p>School staff sign in from Velmora's sign-in page.</p>";
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Velmora</title>"
           "<style>body{font-family:sans-serif;max-width:36rem;margin:4rem auto;padding:0 1rem;"
           "color:#1b1b1f}</style></head><body><div id=\"site\">" +
           message +
           "</div><div id=\"handover\" hidden><h1>Opening Velmora…</h1>"
           "<p>This link opens in the Velmora application on this computer. If the browser asks, "
           "allow it to open Velmora.</p><p><a id=\"open\">Open Velmora</a></p>"
           "<p>If nothing opens, Velmora is not installed on this computer: install it, then "
           "open the link again.</p></div>" +
           handOverScript() + "</body></html>";
}

} // namespace velmora::gateway
