/*
 * Turns bytes into URL-safe base64 and hex text, and signs and checks HS256 tokens. Signing and
 * checking share the same encoder and HMAC, so both work over the encoded text "header.payload"
 * and not over the JSON itself. TokenVerifier puts a cache in front of the full check: a token
 * found there and not yet expired skips the HMAC and the parsing, while any other goes through
 * verifyJwt and is kept only when valid. The cache is the one state that changes between calls,
 * and its mutex guards it.
 */
#include "jwt.h"

#include "json_body.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace velmora::gateway {

std::string base64UrlEncode(std::string_view bytes) {
    // Four characters for each started group of three bytes, and one more for the NUL that
    // EVP_EncodeBlock appends: a 32-byte digest needs 44 + 1, and is 43 characters once its single
    // '=' is dropped.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

// Refuses '+', '/' and '=' as well as blanks, because only the unpadded URL alphabet is accepted.
std::optional<std::string> base64UrlDecode(std::string_view text) {
    std::string padded;
    padded.reserve(text.size() + 3);
    for (const char c : text) {
        if (c == '-')
            padded.push_back('+');
        else if (c == '_')
            padded.push_back('/');
        else if (std::isalnum(static_cast<unsigned char>(c)))
            padded.push_back(c);
        else
            return std::nullopt;
    }
    // The '=' signs that fill the last group of four: 43 characters need 1, 42 need 2. Three would
    // mean a single leftover character, whose 6 bits cannot make a byte.
    const size_t padding = (4 - padded.size() % 4) % 4;
    if (padding == 3)
        return std::nullopt;
    padded.append(padding, '=');
    std::string out(padded.size() / 4 * 3 + 1, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(padded.data()),
                                       static_cast<int>(padded.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts each '=' as a zero byte, so 44 padded characters give 33 bytes, of
    // which 33 - 1 = 32 are real.
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                   reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest,
                   sizeof digest, &length))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<char*>(digest), length);
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : raw) {
        // The cast comes before the shift because char may be signed, and a byte of 0x80 or more
        // would then give a negative index.
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// Only the lengths can end the comparison early; the time CRYPTO_memcmp takes does not tell where
// the contents differ.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string signJwt(const nlohmann::ordered_json& claims, std::string_view secret) {
    const std::string signingInput =
        base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." + base64UrlEncode(claims.dump());
    return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

// The result starts as Malformed, so each early return without a status of its own reports that.
// Expiry is looked at only after the signature matches, so Expired also means the token was signed
// with this secret.
JwtResult verifyJwt(std::string_view token, std::string_view secret, std::time_t now) {
    JwtResult result;
    const size_t first = token.find('.');
    const size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return result;
    const auto header = base64UrlDecode(token.substr(0, first));
    const auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
    const auto signature = base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature)
        return result;
    // The algorithm is fixed here and not taken from the token, so a header naming another one, or
    // "none", is refused.
    const auto headerJson = parseJson(*header);
    if (!headerJson.is_object() || headerJson.value("alg", "") != "HS256")
        return result;
    if (!constantTimeEquals(*signature, hmacSha256(secret, token.substr(0, second)))) {
        result.status = JwtStatus::BadSignature;
        return result;
    }
    const auto claims = parseJson(*payload);
    if (!claims.is_object())
        return result;
    // A token without an expiry would be valid for ever: refused like a malformed one.
    if (!claims.contains("exp") || !claims["exp"].is_number())
        return result;
    // A token is already expired in the second its "exp" names: with exp 1000 it is valid at 999
    // and not at 1000.
    if (claims["exp"].get<double>() <= static_cast<double>(now)) {
        result.status = JwtStatus::Expired;
        return result;
    }
    result.status = JwtStatus::Valid;
    result.claims = *payload;
    return result;
}

TokenVerifier::TokenVerifier(std::string secret)
    : secret_(std::move(secret)) {}

TokenVerifier::Verified TokenVerifier::verify(std::string_view token, std::time_t now) {
    {
        // The lock covers just the lookup, so the full check below runs without holding up other
        // threads. Two threads may then check the same new token, and the later insert_or_assign
        // simply replaces an equal entry.
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(token);
        if (found != kept_.end() && found->second.expires > static_cast<double>(now))
            return {JwtStatus::Valid, found->second.claims, found->second.role};
    }
    const JwtResult checked = verifyJwt(token, secret_, now);
    Verified verified{checked.status, checked.claims, {}};
    if (checked.status != JwtStatus::Valid)
        return verified;
    // This parse may use the throwing form, since verifyJwt has already parsed the same text and
    // found an object with a numeric "exp".
    const auto claims = nlohmann::json::parse(checked.claims);
    const auto role = claims.find("role");
    if (role != claims.end() && role->is_string())
        verified.role = role->get<std::string>();
    if (token.size() <= kMaxKeptBytes) {
        std::lock_guard lock(mutex_);
        // Entries are not removed one by one: an expired one stays, unused, until a full cache is
        // emptied here.
        if (kept_.size() >= kMaxKept)
            kept_.clear();
        kept_.insert_or_assign(std::string(token),
                               Kept{verified.claims, verified.role, claims["exp"].get<double>()});
    }
    return verified;
}

} // namespace velmora::gateway
