// The gateway's message helpers: percent coding, query strings, and header and parameter lookup.
#include "http_message.h"

#include <gmock/gmock.h>

namespace velmora::gateway {
namespace {

TEST(HttpMessageTest, PercentCoding) {
    struct Case {
        std::string text;
        // Applies to a literal plus only: with it set, "a+b%2B" becomes "a b+", so a plus that
        // came from an escape is never turned into a space.
        bool plusIsSpace;
        std::string decoded;
    };
    const std::vector<Case> cases = {
        {"a%20b%2Fc%2fd", false, "a b/c/d"},
        {"a+b", false, "a+b"},
        {"a+b%2B", true, "a b+"},
        {"100%", false, "100%"},     // an incomplete escape stays as it is
        {"%4", false, "%4"},         // likewise
        {"%zz%4G", false, "%zz%4G"}, // not hexadecimal
        {"%00x", false, std::string("\0x", 2)},
        {"%C3%A9", false, "\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentDecode(c.text, c.plusIsSpace), c.decoded) << c.text;

    // The é is two bytes in UTF-8, and each gets its own escape.
    EXPECT_EQ(percentEncode("Ama Mensah/é?&=~._-"), "Ama%20Mensah%2F%C3%A9%3F%26%3D~._-");
    EXPECT_EQ(percentEncode("a/b:c", "/:"), "a/b:c");
    // The percent sign is in the set: left unescaped, it could be read back as the start of an
    // escape.
    const std::string all = "\x01 \"#%&+,/:;<=>?@[\\]^`{|}\x7f\xff";
    EXPECT_EQ(percentDecode(percentEncode(all), false), all);
}

TEST(HttpMessageTest, QueryStringsKeepOrderAndRepeatedKeys) {
    // Pairs are split before decoding, so the %3D in d stays in its value; the empty piece between
    // && adds nothing.
    const QueryList query = parseQuery("a=1&b=&c&&d=x%3Dy&e=1+2&a=2&%66=g");
    const QueryList expected = {{"a", "1"},   {"b", ""},  {"c", ""}, {"d", "x=y"},
                                {"e", "1 2"}, {"a", "2"}, {"f", "g"}};
    EXPECT_EQ(query, expected);
    EXPECT_TRUE(parseQuery("").empty());
    EXPECT_TRUE(parseQuery("&&").empty());

    HttpRequest request;
    request.query = query;
    // The first of the two values of a wins.
    EXPECT_EQ(request.param("a"), "1");
    // Only hasParam tells an empty parameter from a missing one, as param returns "" for both.
    EXPECT_TRUE(request.hasParam("c"));
    EXPECT_EQ(request.param("c"), "");
    EXPECT_FALSE(request.hasParam("A"));
    EXPECT_EQ(request.param("missing"), "");
}

TEST(HttpMessageTest, HeaderNamesIgnoreCase) {
    HttpRequest request;
    request.headers = {{"Content-Type", "application/json"}, {"apikey", "k1"}, {"APIKEY", "k2"}};
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("ApiKey"), "k1");
    EXPECT_TRUE(request.hasHeader("CONTENT-TYPE"));
    EXPECT_FALSE(request.hasHeader("Content-Length"));
    EXPECT_EQ(request.header("Content-Length"), "");

    HttpResponse response;
    response.setHeader("Location", "/a");
    // Replaces the value in place: the first spelling and position stay.
    response.setHeader("location", "/b");
    response.json(201, "{}");
    EXPECT_EQ(response.headers, (HeaderList{{"Location", "/b"},
                                            {"Content-Type", "application/json; charset=utf-8"}}));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{}");

    EXPECT_TRUE(equalsIgnoreCase("Bearer ", "bEARER "));
    EXPECT_FALSE(equalsIgnoreCase("Bearer", "Bearer "));
    // é and É end in bytes 0xA9 and 0x89, which differ by 0x20 just as ASCII cases do; only ASCII
    // letters may be folded.
    EXPECT_FALSE(equalsIgnoreCase("\xC3\xA9", "\xC3\x89"));
}

} // namespace
} // namespace velmora::gateway
