// /storage/v1: uploads, downloads, signed and public addresses, limits and object keys.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <chrono>
#include <gmock/gmock.h>
#include <thread>

namespace velmora::test {
namespace {

// The eight bytes of a PNG signature followed by plain text, 14 bytes in all. It can't be decoded
// as a picture; the tests only need bytes they can compare after a round trip.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

// GoogleTest builds a new fixture for each test, so each one gets its own SetUp and its own client
// signed in with the school's token. Object keys start with school.id, since the bucket's policies
// decide by school who may read or write an object.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        client.bearer(school.token);
    }

    // The key goes into the path exactly as given, so a caller must percent-encode it where
    // needed: "photo 1.png" is passed as "photo%201.png". The refused-key test depends on this to
    // send its raw and encoded tricks unchanged.
    std::string objectUrl(const std::string& key, const std::string& bucket = "sample-files") {
        return "/storage/v1/object/" + bucket + "/" + key;
    }

    // The caller is a parameter so that the school's own client, an outsider and an anonymous
    // client can send the same request. It asserts nothing and returns the reply, because many
    // tests expect a refusal. The type is only what the request declares; it isn't derived from
    // the bytes.
    Reply upload(GatewayClient& caller, const std::string& key, const std::string& bytes = kPng,
                 httplib::Headers headers = {}, const std::string& type = "image/png") {
        return caller.post(objectUrl(key), bytes, std::move(headers), type);
    }

    SampleSchool school;
    GatewayClient client;
};

TEST_F(StorageTest, UploadsAndReadsBackWithinTheSchool) {
    const std::string key = school.id + "/student/1.png";
    const Reply uploaded = upload(client, key, kPng, {{"cache-control", "max-age=3600"}});
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;
    EXPECT_EQ(uploaded.json()["Key"], "sample-files/" + key);

    const Reply read = client.get(objectUrl(key));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, kPng);
    EXPECT_EQ(read.header("Content-Type"), "image/png");
    EXPECT_EQ(read.header("Cache-Control"), "max-age=3600");
    // The same object must also be readable through the authenticated route, with the same bearer
    // token.
    EXPECT_EQ(client.get("/storage/v1/object/authenticated/sample-files/" + key).body, kPng);

    // A second upload to an existing key is a conflict unless x-upsert is "true". The read after
    // the upsert shows that the bytes were really replaced.
    const Reply again = upload(client, key, "\x89PNG other");
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(upload(client, key, std::string("\x89PNG other"), {{"x-upsert", "true"}}).status,
              200);
    EXPECT_EQ(client.get(objectUrl(key)).body, "\x89PNG other");
}

TEST_F(StorageTest, PoliciesKeepOtherSchoolsOut) {
    const SampleSchool other = SampleSchool::create();
    GatewayClient outsider;
    outsider.bearer(other.token);
    const std::string key = school.id + "/secret.png";
    // The object has to exist first; otherwise the outsider's 404 below would prove nothing about
    // the policies.
    ASSERT_EQ(upload(client, key).status, 200);

    // A hidden object is answered like a missing one, so the status doesn't tell an outsider that
    // the key is in use. A write is different: it fails the policy on the new row and gets 403.
    EXPECT_EQ(outsider.get(objectUrl(key)).status, 404);
    const Reply planted = upload(outsider, school.id + "/planted.png");
    EXPECT_EQ(planted.status, 403);
    EXPECT_EQ(planted.json()["message"], "new row violates row-level security policy");
    EXPECT_EQ(
        outsider.post("/storage/v1/object/sign/sample-files/" + key, R"({"expiresIn":60})").status,
        404);
    // Removing an object the caller can't see isn't an error: the list of removed objects is just
    // empty. The owner's read afterwards confirms that nothing was deleted.
    EXPECT_EQ(
        outsider
            .del("/storage/v1/object/sample-files", nlohmann::json({{"prefixes", {key}}}).dump())
            .body,
        "[]");
    EXPECT_EQ(client.get(objectUrl(key)).status, 200);

    GatewayClient anonymous;
    EXPECT_EQ(upload(anonymous, school.id + "/anon.png").status, 403);
}

TEST_F(StorageTest, BucketLimitsApply) {
    const Reply empty = upload(client, school.id + "/empty.png", "");
    EXPECT_EQ(empty.status, 400);
    // The limit is 2 MiB and inclusive: 2 * 1024 * 1024 = 2097152 bytes are accepted below, and
    // one byte more is refused with 413.
    const Reply large = upload(client, school.id + "/large.png", std::string(2097153, 'x'));
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(large.json()["error"], "Payload too large");
    EXPECT_EQ(upload(client, school.id + "/limit.png", std::string(2097152, 'x')).status, 200);
    const Reply text = upload(client, school.id + "/note.txt", "hello", {}, "text/plain");
    EXPECT_EQ(text.status, 415);
}

TEST_F(StorageTest, ObjectKeysWithPathTricksAreRefused) {
    // In order: a parent segment, a dot segment, an empty segment, an encoded leading slash, an
    // encoded backslash, NUL and newline, an encoded parent segment, and a trailing slash. The
    // encoded forms must be refused as well as the raw ones, so a check on the undecoded text
    // alone would not pass.
    for (const std::string& key :
         {school.id + "/../escape.png", school.id + "/./x.png", school.id + "//x.png",
          "%2F" + school.id + "/x.png", school.id + "/a%5Cb.png", school.id + "/a%00b.png",
          school.id + "/a%0Ab.png", school.id + "/%2E%2E/x.png", school.id + "/x.png/"}) {
        const Reply reply = upload(client, key);
        EXPECT_EQ(reply.status, 400) << key << ": " << reply.body;
        EXPECT_EQ(reply.json()["message"], "Invalid object key") << key;
    }
}

TEST_F(StorageTest, SignedAddressesGrantTimedAccess) {
    const std::string key = school.id + "/photo 1.png";
    ASSERT_EQ(upload(client, school.id + "/photo%201.png").status, 200);
    const Reply signedReply =
        client.post("/storage/v1/object/sign/sample-files/" + school.id + "/photo%201.png",
                    R"({"expiresIn":3600})");
    ASSERT_EQ(signedReply.status, 200) << signedReply.body;
    const std::string address = signedReply.json()["signedURL"];
    // The signed address is relative to /storage/v1, which is why each use below puts that prefix
    // in front. The space comes back still encoded as %20.
    EXPECT_THAT(address, testing::StartsWith("/object/sign/sample-files/" + school.id +
                                             "/photo%201.png?token="));

    GatewayClient browser;
    // With an empty API key and no bearer token, the token in the address is the only thing that
    // can grant access.
    browser.apiKey("");
    EXPECT_EQ(browser.get("/storage/v1" + address).body, kPng);
    std::string tampered = address;
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(browser.get("/storage/v1" + tampered).status, 400);
    // The 6 is the length of "token=", so only the token's own text is kept and can be attached to
    // another object's address.
    const std::string token = address.substr(address.find("token=") + 6);
    EXPECT_EQ(
        browser
            .get("/storage/v1/object/sign/sample-files/" + school.id + "/other.png?token=" + token)
            .status,
        400)
        << "a token names one object";

    const Reply shortLived =
        client.post("/storage/v1/object/sign/sample-files/" + school.id + "/photo%201.png",
                    R"({"expiresIn":1})");
    // The wait exceeds the one-second lifetime by more than a full second, so the token has
    // expired even if times are cut to whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const Reply expired =
        browser.get("/storage/v1" + shortLived.json()["signedURL"].get<std::string>());
    EXPECT_EQ(expired.status, 400);
    // A bad token also answers 400, so the message is what shows that expiry was the reason here.
    EXPECT_THAT(expired.json()["message"].get<std::string>(), testing::HasSubstr("expired"));
    (void)key;
}

// Signed addresses carry their tokens, and uploads, listings and refusals name a school's objects:
// none of those answers is kept by a browser or a cache between. An object's bytes go with the
// Cache-Control they were stored with, signed or not.
TEST_F(StorageTest, AnswersWithTokensOrObjectNamesAreNeverStored) {
    const std::string key = school.id + "/kept.png";
    const Reply uploaded = upload(client, key, kPng, {{"cache-control", "max-age=3600"}});
    const Reply signedOne =
        client.post("/storage/v1/object/sign/sample-files/" + key, R"({"expiresIn":60})");
    // One of the two paths names an object that was never uploaded, so the reply covers a mixed
    // result.
    const Reply signedMany = client.post(
        "/storage/v1/object/sign/sample-files",
        nlohmann::json({{"expiresIn", 60}, {"paths", {key, school.id + "/none.png"}}}).dump());
    // Each reply is paired with a label that is printed on failure. Elements of a braced list are
    // evaluated in order, so these requests run one after another, after the upload above.
    const std::vector<std::pair<std::string, Reply>> answers = {
        {"an upload", uploaded},
        {"a signed address", signedOne},
        {"signed addresses", signedMany},
        {"a refused signature",
         client.post("/storage/v1/object/sign/sample-files/" + school.id + "/none.png", "{}")},
        {"a missing object", client.get(objectUrl(school.id + "/none.png"))},
        {"a refused upload", upload(client, school.id + "/note.txt", "hello", {}, "text/plain")},
        {"removed objects",
         client.del("/storage/v1/object/sample-files",
                    nlohmann::json({{"prefixes", {school.id + "/none.png"}}}).dump())},
    };
    // The loop uses EXPECT, so one wrong header doesn't hide the others. Status 0 is no HTTP
    // status; checking for it separates a request that got no answer from one that lacks the
    // header.
    for (const auto& [road, reply] : answers) {
        EXPECT_NE(reply.status, 0) << road;
        EXPECT_EQ(reply.header("Cache-Control"), "no-store") << road;
    }
    ASSERT_EQ(signedOne.status, 200) << signedOne.body;
    EXPECT_THAT(signedOne.body, testing::HasSubstr("token="));

    GatewayClient browser;
    browser.apiKey("");
    const Reply bytes =
        browser.get("/storage/v1" + signedOne.json()["signedURL"].get<std::string>());
    EXPECT_EQ(bytes.body, kPng);
    EXPECT_EQ(bytes.header("Cache-Control"), "max-age=3600");
    EXPECT_EQ(client.get(objectUrl(key)).header("Cache-Control"), "max-age=3600");
}

TEST_F(StorageTest, PublicBucketsServeWithoutCredentials) {
    const std::string serviceKey = TestBackend::get().serviceKey.toStdString();
    GatewayClient service;
    // The logo is uploaded with the service key as both API key and bearer token, not as a member
    // of the school.
    service.apiKey(serviceKey).bearer(serviceKey);
    const std::string key = school.id + "/logo-1.png";
    ASSERT_EQ(service.post("/storage/v1/object/school-logos/" + key, kPng, {}, "image/png").status,
              200);
    GatewayClient browser;
    browser.apiKey("");
    EXPECT_EQ(browser.get("/storage/v1/object/public/school-logos/" + key).body, kPng);

    // This object exists, so the 404 on the public route comes from its bucket not being public.
    // The ordinary route, asked without credentials, answers 401 instead.
    ASSERT_EQ(upload(client, school.id + "/private.png").status, 200);
    EXPECT_EQ(
        browser.get("/storage/v1/object/public/sample-files/" + school.id + "/private.png").status,
        404);
    EXPECT_EQ(browser.get(objectUrl(school.id + "/private.png")).status, 401);
}

TEST_F(StorageTest, RemovesListedObjectsAndIgnoresMissingOnes) {
    ASSERT_EQ(upload(client, school.id + "/a.png").status, 200);
    ASSERT_EQ(upload(client, school.id + "/b.png").status, 200);
    const Reply removed = client.del(
        "/storage/v1/object/sample-files",
        nlohmann::json({{"prefixes", {school.id + "/a.png", school.id + "/missing.png"}}}).dump());
    ASSERT_EQ(removed.status, 200) << removed.body;
    // Only objects that were really removed are reported: two keys are sent, one exists, and the
    // list has one entry.
    ASSERT_EQ(removed.json().size(), 1u);
    EXPECT_EQ(removed.json()[0]["name"], school.id + "/a.png");
    EXPECT_EQ(client.get(objectUrl(school.id + "/a.png")).status, 404);
    // Both objects were uploaded with the same kPng bytes, so removing a.png must not take away
    // the content b.png still needs.
    EXPECT_EQ(client.get(objectUrl(school.id + "/b.png")).body, kPng)
        << "shared bytes stay for the other object";
}

} // namespace
} // namespace velmora::test
