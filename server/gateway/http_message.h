#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::gateway {

using HeaderList = std::vector<std::pair<std::string, std::string>>;
using QueryList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path; // percent-decoded
    std::string rawQuery;
    QueryList query; // decoded, in order
    HeaderList headers;
    std::string body;
    std::string remoteAddress;

    // Case-insensitive; empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // First value of a query key; empty when absent.
    std::string param(std::string_view name) const;
    bool hasParam(std::string_view name) const;
};

class BodyFile;
class LateReply;

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    std::string body;
    // Sent instead of `body`, a piece at a time as the client takes it (a stored object).
    std::shared_ptr<const BodyFile> file;
    // A line for the log, written once the reply is on its way, so that the client does not wait
    // for it.
    std::string logLine;
    // Set by a handler whose reply is made on another thread (a picture's rendition): once the
    // handler has returned, its worker calls this with the connection's LateReply and goes on to
    // other work while the connection waits.
    std::function<void(LateReply)> later;

    void setHeader(std::string name, std::string value);
    void json(int code, std::string text);
};

// A reply finished on another thread. It starts as the reply the handler left (its headers kept)
// for the finishing code to complete, and send() answers the connection, once. When its last copy
// goes unsent (its work was dropped), the connection is answered 503 with Retry-After: a request
// is never left without an answer.
class LateReply {
public:
    using Sender = std::function<void(HttpResponse)>;
    // Whether the client has gone (its connection closed or reset).
    using Gone = std::function<bool()>;
    LateReply(HttpResponse started, Sender sender, Gone gone = {});

    HttpResponse& response();
    void send();
    // True when nobody waits for the reply any more: work on it may be left undone.
    bool abandoned() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

std::string percentDecode(std::string_view text, bool plusIsSpace);
std::string percentEncode(std::string_view text, std::string_view keep = "");
QueryList parseQuery(std::string_view rawQuery);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool isValidUtf8(std::string_view text);
// True when the text holds a control character (below 0x20 but tab, or DEL): such text never
// goes into a header value.
bool hasControlCharacters(std::string_view text);

} // namespace velmora::gateway
