#pragma once

#include <chrono>
#include <functional>

namespace velmora::test {

// Processes events until the condition holds; false when the timeout passed first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velmora::test
