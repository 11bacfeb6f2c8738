#pragma once

#include "platform/router/location.h"

#include <QUrl>
#include <optional>

namespace velmora::app::app {

// The page a link handed to the application from outside asks for, when it is one of the pages
// that such links open: the voting station (with its `election` and `station`, "" when absent)
// and the portal sign-in (with its `school` when the link names one). The link is either the
// website's address with the page in its fragment ("https://site/#/student-vote?election=…")
// or the same fragment behind the application's own scheme and host
// ("io.supabase.velmora://login-callback/#/portal-login?school=…"), which the website's page
// hands on to the application. Nothing else of the link's query is taken.
std::optional<router::Location> linkedRoute(const QUrl& link, const QUrl& website);

// Whether the backend client may look for a sign-in result in the link: only in the application's
// own links, and in none that names one of those pages, so that a link anyone can write on the
// website's address never reaches the sign-in.
bool mayCarrySignIn(const QUrl& link, const QUrl& website);

} // namespace velmora::app::app
