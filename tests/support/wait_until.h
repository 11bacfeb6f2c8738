#pragma once

#include <chrono>
#include <functional>

namespace velmora::test {

// Processes events until the condition holds; false when the timeout passed first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// As waitUntil, but the events are handled by an event loop of the application's own kind, as
// exec() runs it for a user: between its passes it waits for new events and tells whoever listens
// that it is about to (QAbstractEventDispatcher::aboutToBlock), which waitUntil never does. For
// what depends on how the loop turns, such as work that ends when the loop would wait.
bool waitInEventLoop(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velmora::test
