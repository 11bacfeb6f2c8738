#pragma once

namespace velmora::gateway {

struct GatewaySettings;
struct HttpRequest;
struct HttpResponse;

// The website's page and its files, served at the backend's own address so that the links
// Velmora gives people (the voting phone's, the portal sign-in) work where the backend is the
// website: "/" is the page, each file of the folder is at its name, and "config.json" tells the
// page this backend's address, publishable key and the application's link scheme. The page may
// reach nothing but its own files and this backend. Answers whether the request was one of them
// (GET or HEAD only).
bool serveWebSite(const HttpRequest& request, HttpResponse& response,
                  const GatewaySettings& settings);

} // namespace velmora::gateway
