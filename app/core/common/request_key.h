#pragma once

#include <QString>
#include <exception>

namespace velmora::app {

// The key of one request that sends SMS: a random version-4 UUID in lower-case hex
// (8-4-4-4-12) from 16 secure-random bytes. The backend answers a key it has seen with the reply
// it gave the first time, so one send attempt keeps its key for every retry and a new attempt
// takes a new one.
QString newRequestKey();

// Whether a send failed without a reply that settles it (the server could not be reached, the
// answer broke off or came too late, or the server failed): the request may have been carried
// out, so it is retried with the same key, never a new one.
bool isUnsettledSendFailure(const std::exception& error);

} // namespace velmora::app
