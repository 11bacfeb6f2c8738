#pragma once

#include <chrono>
#include <functional>

namespace velmora::test {

// A time limit as this build needs it: as given on a plain build, stretched on a build whose code
// runs several times slower (the sanitized one). Every wait below stretches its own.
std::chrono::milliseconds patience(std::chrono::milliseconds limit);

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
