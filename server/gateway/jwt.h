#pragma once

#include <ctime>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora::gateway {

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256Hex(std::string_view data);
std::string randomHex(size_t bytes);
bool constantTimeEquals(std::string_view a, std::string_view b);

enum class JwtStatus { Valid, Malformed, BadSignature, Expired };

struct JwtResult {
    JwtStatus status = JwtStatus::Malformed;
    std::string claims; // the payload JSON text when Valid
};

std::string signJwt(const nlohmann::ordered_json& claims, std::string_view secret);
JwtResult verifyJwt(std::string_view token, std::string_view secret, std::time_t now);

// Verifies the bearer tokens of one secret, keeping those it found valid until they expire: a
// signature check and the parsing of the claims cost more than the rest of a small request.
// Keeps at most kMaxKept tokens of up to kMaxKeptBytes; longer ones are verified every time.
class TokenVerifier {
public:
    static constexpr size_t kMaxKept = 1024;
    static constexpr size_t kMaxKeptBytes = 4096;

    struct Verified {
        JwtStatus status = JwtStatus::Malformed;
        std::string claims; // the payload JSON text when Valid
        std::string role;   // its "role" claim when that is text
    };

    explicit TokenVerifier(std::string secret);
    Verified verify(std::string_view token, std::time_t now);

private:
    struct Kept {
        std::string claims;
        std::string role;
        double expires;
    };

    // Looked up by the token as sent, without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::string secret_;
    std::mutex mutex_;
    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
};

} // namespace velmora::gateway
