#pragma once

#include <string>

namespace velmora::gateway {

struct GatewaySettings;
struct HttpRequest;
struct HttpResponse;

// The website's page and its files, served at the backend's own address so that the links
// Velmora gives people (the voting phone's, the portal sign-in) work where the backend is the
// website: "/" is the page, each file of the made site is at its name, and "config.json" tells the
// page this backend's address, publishable key and the application's link scheme. The page may
// reach nothing but its own files and this backend; it and config.json are never kept, while the
// files, in a folder named after their content, are kept for good and asked after by their tag.
// Answers whether the request was one of them (GET or HEAD only).
bool serveWebSite(const HttpRequest& request, HttpResponse& response,
                  const GatewaySettings& settings);

// The scheme, host and port of an address such as "http://127.0.0.1:54321/": empty when it has
// anything a content security policy could misread.
std::string originOf(const std::string& address);

// Answers with a page of the gateway's own (HTML) under the headers every page it serves carries:
// the content security policy given, no guessing of the type, never inside another page's frame,
// no referrer, never kept by the browser.
void sendPage(HttpResponse& response, std::string body, const std::string& policy);

} // namespace velmora::gateway
