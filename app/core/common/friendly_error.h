#pragma once

#include <QString>
#include <exception>

namespace velmora::app {

// Turns any failure into the one sentence a user is shown.
class FriendlyError {
public:
    FriendlyError() = delete;
    static QString message(const std::exception& error);
    static QString message(const std::exception_ptr& error);
};

} // namespace velmora::app
