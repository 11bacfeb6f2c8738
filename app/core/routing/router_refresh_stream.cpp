/*
 * Relays the lookup's auth events as one signal without arguments; which event it was is dropped.
 */
#include "app/core/routing/router_refresh_stream.h"

#include "app/core/routing/account_lookup.h"

namespace velmora::app {

RouterRefreshStream::RouterRefreshStream(AccountLookup* lookup, QObject* parent)
    : QObject(parent) {
    connect(lookup, &AccountLookup::authStateChanged, this, &RouterRefreshStream::changed);
}

} // namespace velmora::app
