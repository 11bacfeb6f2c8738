// The gateway's tokens and their building blocks: URL-safe Base64, HMAC-SHA256 and SHA-256 against
// published values, and what verification says about tokens that were changed, expired or never
// signed by this backend.
#include "jwt.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace velmora::gateway {
namespace {

// The clock of these tests: it is handed to the verification calls, so what counts as expired
// never depends on the machine's time.
constexpr std::time_t kNow = 1'800'000'000;

TEST(JwtTest, Base64UrlRoundTripsAndRefusesOtherAlphabets) {
    // Lengths 0 to 4 cover each remainder modulo 3, where the encoded length varies: one byte
    // gives two characters, two give three, three give four. The last string needs its explicit
    // length, or it would end at its leading zero byte.
    for (const std::string& bytes :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
          std::string("\xfb\xff\xbf", 3), std::string("\0\x01\x02\x03", 4)}) {
        const std::string encoded = base64UrlEncode(bytes);
        EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos) << encoded;
        EXPECT_EQ(base64UrlDecode(encoded), bytes) << encoded;
    }
    // The 24 bits split into the six-bit values 62, 63, 62, 63, the two places where the alphabets
    // differ: standard Base64 would write "+/+/".
    EXPECT_EQ(base64UrlEncode("\xfb\xff\xbf"), "-_-_");
    // In turn: the standard alphabet, padding, a space, a length that leaves one character over
    // (six bits, too few for a byte), and the dot that separates a token's parts.
    for (const char* invalid : {"a+b/", "ab==", "a b", "abcde", "ab.c"})
        EXPECT_EQ(base64UrlDecode(invalid), std::nullopt) << invalid;
}

TEST(JwtTest, DigestsMatchPublishedValues) {
    auto hex = [](const std::string& bytes) {
        std::string out;
        // The unsigned type matters: a byte such as 0xba in a signed char would be negative and
        // index outside the digits. Here it gives 11 and 10, "ba".
        for (const unsigned char c : bytes) {
            static const char* digits = "0123456789abcdef";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    // RFC 4231, test case 2, and FIPS 180-2's "abc".
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string random = randomHex(16);
    EXPECT_EQ(random.size(), 32u);
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(random, randomHex(16));
    EXPECT_TRUE(constantTimeEquals("key-1", "key-1"));
    EXPECT_FALSE(constantTimeEquals("key-1", "key-2"));
    // One key is the start of the other, so a comparison that stopped at the shorter length would
    // call them equal.
    EXPECT_FALSE(constantTimeEquals("key-1", "key-10"));
}

TEST(JwtTest, VerificationTellsValidFromChangedExpiredAndForeignTokens) {
    const std::string secret = "a-secret-of-this-backend";
    auto sign = [&](const nlohmann::ordered_json& claims) { return signJwt(claims, secret); };
    // Signs whatever header it is given with the right secret and HMAC-SHA256, so a refusal must
    // come from the header and not from a signature that fails to match.
    auto withHeader = [&](const std::string& header, const nlohmann::ordered_json& claims) {
        const std::string input = base64UrlEncode(header) + "." + base64UrlEncode(claims.dump());
        return input + "." + base64UrlEncode(hmacSha256(secret, input));
    };
    const nlohmann::ordered_json claims = {
        {"sub", "u1"}, {"role", "authenticated"}, {"exp", kNow + 60}};
    const std::string token = sign(claims);
    const JwtResult valid = verifyJwt(token, secret, kNow);
    ASSERT_EQ(valid.status, JwtStatus::Valid);
    EXPECT_EQ(nlohmann::json::parse(valid.claims)["sub"], "u1");

    const size_t dot = token.rfind('.');
    std::string changedSignature = token;
    // The first character is changed, not the last: 32 bytes take 43 characters, and the last
    // carries only four bits of the digest, so a change there could leave the bytes the same.
    changedSignature[dot + 1] = changedSignature[dot + 1] == 'A' ? 'B' : 'A';
    // Keeps the header and the signature of the valid token and raises only the role between them.
    const std::string changedClaims =
        token.substr(0, token.find('.') + 1) +
        base64UrlEncode(
            nlohmann::ordered_json({{"sub", "u1"}, {"role", "service_role"}, {"exp", kNow + 60}})
                .dump()) +
        token.substr(dot);
    struct Case {
        std::string token;
        JwtStatus status;
    };
    // An expiry equal to the present second is already expired. The shortened token has two parts
    // and the lengthened one four, where three are needed.
    const std::vector<Case> cases = {
        {changedSignature, JwtStatus::BadSignature},
        {changedClaims, JwtStatus::BadSignature},
        {signJwt(claims, "another-secret"), JwtStatus::BadSignature},
        {sign({{"sub", "u1"}, {"exp", kNow}}), JwtStatus::Expired},
        {sign({{"sub", "u1"}}), JwtStatus::Malformed}, // no expiry: valid for ever
        {sign({{"sub", "u1"}, {"exp", "tomorrow"}}), JwtStatus::Malformed},
        {withHeader(R"({"alg":"none","typ":"JWT"})", claims), JwtStatus::Malformed},
        {withHeader(R"({"alg":"HS512","typ":"JWT"})", claims), JwtStatus::Malformed},
        {token.substr(0, dot), JwtStatus::Malformed},
        {token + ".x", JwtStatus::Malformed},
        {"not a token", JwtStatus::Malformed},
        {"", JwtStatus::Malformed},
    };
    for (const auto& c : cases) {
        const JwtResult result = verifyJwt(c.token, secret, kNow);
        EXPECT_EQ(result.status, c.status) << c.token;
        // Even a correctly signed token that has expired yields no claims, so a caller cannot read
        // them by overlooking the status.
        EXPECT_EQ(result.claims, "") << c.token;
    }
}

TEST(JwtTest, TheVerifierKeepsValidTokensUntilTheyExpire) {
    const std::string secret = "a-secret-of-this-backend";
    TokenVerifier verifier(secret);
    const std::string token =
        signJwt({{"sub", "u1"}, {"role", "authenticated"}, {"exp", kNow + 60}}, secret);
    // The second round repeats the same token at the same time: a kept answer must carry the same
    // status, role and claims as the first.
    for (int i = 0; i < 2; ++i) {
        const auto verified = verifier.verify(token, kNow);
        EXPECT_EQ(verified.status, JwtStatus::Valid);
        EXPECT_EQ(verified.role, "authenticated");
        EXPECT_EQ(nlohmann::json::parse(verified.claims)["sub"], "u1");
    }
    // Already verified twice, the token must still be refused once the time reaches its expiry.
    EXPECT_EQ(verifier.verify(token, kNow + 60).status, JwtStatus::Expired);
    std::string changed = token;
    char& signature = changed[changed.rfind('.') + 1];
    signature = signature == 'A' ? 'B' : 'A';
    // Differs from the verified token in one signature character, so a result kept for that token
    // must not answer for this one.
    EXPECT_EQ(verifier.verify(changed, kNow).status, JwtStatus::BadSignature);
    // A role that is not text leaves the token valid but names no role.
    const auto numericRole =
        verifier.verify(signJwt({{"role", 5}, {"exp", kNow + 60}}, secret), kNow);
    EXPECT_EQ(numericRole.status, JwtStatus::Valid);
    EXPECT_EQ(numericRole.role, "");
    // More tokens than it keeps: each is still verified.
    for (size_t i = 0; i < TokenVerifier::kMaxKept + 10; ++i)
        EXPECT_EQ(
            verifier.verify(signJwt({{"n", i}, {"role", "anon"}, {"exp", kNow + 60}}, secret), kNow)
                .role,
            "anon");
}

} // namespace
} // namespace velmora::gateway
