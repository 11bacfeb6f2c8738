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
    // The failure in its own words where they are a sentence for the user, for the portal's
    // sign-in: the auth service's refusal as the service worded it, without its status or code
    // ("Invalid login credentials"), and a sentence of ours as written. A connection or a server
    // that failed and any other foreign failure keep the shared sentence of message(): their raw
    // text is no sentence for a parent.
    static QString ownWords(const std::exception& error);
};

} // namespace velmora::app
