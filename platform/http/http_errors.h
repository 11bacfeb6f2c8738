#pragma once

#include <stdexcept>

namespace velmora::http {

// Why a request gave no answer.
struct HttpError : std::runtime_error {
    enum class Kind {
        unreachable,  // no connection, a broken transfer, or not an http(s) address
        timedOut,     // the whole exchange took longer than the request's time-out
        bodyTooLarge, // the body passed the request's byte cap; the transfer stopped there
    };
    HttpError(Kind failure, const std::string& message)
        : std::runtime_error(message)
        , kind(failure) {}
    Kind kind;
};

} // namespace velmora::http
