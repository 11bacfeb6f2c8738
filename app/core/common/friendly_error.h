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
    // The failure's own text, as whatever raised it wrote it, without the shared wording (and
    // without a leading "Exception: "): for the few places that show a failure as it comes.
    static QString ownText(const std::exception& error);
};

} // namespace velmora::app
