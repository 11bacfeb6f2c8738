/*
 * Holds the parts of HTTP handling that the services share: text checks, header and query lookup,
 * percent coding, and replies finished after the handler has returned. Header names compare
 * without regard to ASCII case, while query names must match exactly. A late reply is a handle to
 * shared state, so its copies act on one response, which is sent at most once. If the last copy
 * goes away with nothing sent, the client gets a 503 instead of silence.
 */
#include "http_message.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace velmora::gateway {

namespace {

// Plain arithmetic rather than std::tolower, so the result does not depend on the locale.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// The index rests on the start of a character at each turn of the loop, so the eight-byte step
// cannot land inside a sequence.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Headers and paths are mostly ASCII: eight bytes without a high bit are passed at once.
        uint64_t word = 0;
        if (i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += sizeof word;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned int point = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            point = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            point = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            point = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 =
            // 0xE9. The overlong pair C0 AF gives 0x2F, which the range check below refuses.
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        if ((length == 2 && point < 0x80) || (length == 3 && point < 0x800) ||
            (length == 4 && point < 0x10000) || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool hasControlCharacters(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is allowed, while NUL, CR, LF and DEL are not. Bytes from 0x80 up pass, since UTF-8
        // text consists of them.
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

// The first match wins. An absent header and an empty one both give an empty string; hasHeader
// tells them apart.
std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    for (const auto& entry : headers) {
        if (equalsIgnoreCase(entry.first, name))
            return true;
    }
    return false;
}

std::string HttpRequest::param(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

bool HttpRequest::hasParam(std::string_view name) const {
    for (const auto& entry : query) {
        if (entry.first == name)
            return true;
    }
    return false;
}

// Overwrites an existing header and keeps the spelling of its name, so a name set through here
// never appears twice.
void HttpResponse::setHeader(std::string name, std::string value) {
    for (auto& entry : headers) {
        if (equalsIgnoreCase(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::json(int code, std::string text) {
    status = code;
    setHeader("Content-Type", "application/json; charset=utf-8");
    body = std::move(text);
}

// Shared by the copies of a LateReply and destroyed with the last of them, which is when an unsent
// reply is noticed.
struct LateReply::State {
    HttpResponse response;
    Sender sender;
    Gone gone;
    std::atomic<bool> sent{false};

    void deliver() {
        // The exchange lets one caller through even when two threads send at once. The response is
        // moved out, so it must not be read after sending.
        if (!sent.exchange(true))
            sender(std::move(response));
    }
    ~State() {
        if (sent)
            return;
        response.json(503, R"({"code":503,"message":"Service Unavailable"})");
        response.setHeader("Retry-After", "2");
        try {
            deliver();
        } catch (...) {
            // Nothing leaves a destructor: the connection is closed as its session ends.
        }
    }
};

LateReply::LateReply(HttpResponse started, Sender sender, Gone gone)
    : state_(std::make_shared<State>()) {
    state_->response = std::move(started);
    // The stored response is the finished answer, so it must not carry the callback that announced
    // a late one.
    state_->response.later = nullptr;
    state_->sender = std::move(sender);
    state_->gone = std::move(gone);
}

bool LateReply::abandoned() const {
    // Without a gone callback the client is taken to be still there.
    return state_->gone && state_->gone();
}

HttpResponse& LateReply::response() {
    return state_->response;
}

void LateReply::send() {
    state_->deliver();
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes once, left to right: %41 gives 4 * 16 + 1 = 65, the letter A, and %2541 gives the text
// %41. A broken escape such as %zz or a final %4 stays as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        // Only a literal plus becomes a space; an escaped %2B was added above and stays a plus.
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Characters in keep pass unescaped, for instance a slash when a whole path is encoded. A
        // percent sign becomes %25 unless keep holds it.
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~' ||
            keep.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 15]);
        }
    }
    return out;
}

// Splits before decoding, so an escaped %26 or %3D stays part of its name or value. Order and
// repeated names are kept, and param returns the first of them.
QueryList parseQuery(std::string_view rawQuery) {
    QueryList list;
    size_t start = 0;
    // The bound includes the size itself: after a trailing & the last part is empty and skipped,
    // and the next start lies past the end.
    while (start <= rawQuery.size()) {
        size_t end = rawQuery.find('&', start);
        if (end == std::string_view::npos)
            end = rawQuery.size();
        const std::string_view part = rawQuery.substr(start, end - start);
        if (!part.empty()) {
            // Only the first = separates: q=a=b gives the value a=b, and a bare name gets an empty
            // value.
            const size_t equals = part.find('=');
            if (equals == std::string_view::npos)
                list.emplace_back(percentDecode(part, true), std::string());
            else
                list.emplace_back(percentDecode(part.substr(0, equals), true),
                                  percentDecode(part.substr(equals + 1), true));
        }
        start = end + 1;
    }
    return list;
}

} // namespace velmora::gateway
