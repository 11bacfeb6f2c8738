#pragma once

#include <ctime>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace velmora::gateway
