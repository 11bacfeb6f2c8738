// /storage/v1/render/image: a stored picture at the size asked, by a signed address whose token
// names the rendition (and opens nothing else), with the caller's token, or at a public bucket's
// address; the object's row rules, bounds of the request, and pictures made to hurt a server.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <future>
#include <gmock/gmock.h>
#include <vector>

namespace velmora::test {
namespace {

// A portrait as a phone's picker keeps one: red above, blue below, a green stripe down the
// left edge (so that a turned or cut picture shows where its parts went).
QImage portrait(int width = 1200, int height = 1600, QImage::Format format = QImage::Format_RGB32) {
    // At the default 1200 by 1600, red takes rows 0 to 799, blue rows 800 to 1599 and green
    // columns 0 to 119. The three rectangles cover the whole picture, so the transparent fill does
    // not show.
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, QColor(200, 30, 30));
    // Subtracting the half instead of halving again covers the last row when the height is odd.
    painter.fillRect(0, height / 2, width, height - height / 2, QColor(30, 30, 200));
    // Painted last, so that the stripe lies over both halves.
    painter.fillRect(0, 0, width / 10, height, QColor(30, 200, 30));
    return image;
}

// Writes the picture into memory in the format named. A failed write is reported against the
// running test, and the caller still receives whatever bytes there are.
std::string encoded(const QImage& image, const char* format, int quality = 88,
                    bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes.toStdString();
}

// Bytes that are not a readable picture give a null image of size 0 by 0, so the size checks in
// the tests fail on them.
QImage decoded(const std::string& bytes) {
    return QImage::fromData(QByteArray::fromStdString(bytes));
}

// Red, blue or green, as the pixel is closest to.
char colourAt(const QImage& image, int x, int y) {
    // The painted colours are 200 in one channel and 30 in the others. The limits of 150 and 90
    // leave room for what lossy compression and scaling change; a pixel that blends two colours
    // gives '?'.
    const QColor pixel = image.pixelColor(x, y);
    if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90)
        return 'r';
    if (pixel.blue() > 150 && pixel.red() < 90 && pixel.green() < 90)
        return 'b';
    if (pixel.green() > 150 && pixel.red() < 90 && pixel.blue() < 90)
        return 'g';
    return '?';
}

// One byte per pixel, all of them zero: large when unpacked, but very small once compressed as
// PNG.
QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0);
    return image;
}

// The checksum PNG uses, worked out bit by bit without a table. It starts with all bits set and is
// inverted at the end, so empty input gives 0.
uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The most significant byte goes first, as PNG and JPEG store their numbers: 258 becomes the bytes
// 0, 0, 1, 2.
std::string bigEndian(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A PNG whose header claims a size of its own, its checksum kept right.
std::string pngClaiming(uint32_t width, uint32_t height) {
    // A real 4 by 4 picture is the base, so everything but the claimed size is well formed.
    std::string bytes = encoded(portrait(4, 4), "png");
    // After the 8-byte signature and the 4-byte length, the chunk type begins at 12, the width at
    // 16 and the height at 20. The five bytes from 24 on, which hold depth, colour type and the
    // like, are kept.
    const std::string body = "IHDR" + bigEndian(width) + bigEndian(height) + bytes.substr(24, 5);
    bytes.replace(12, 17, body);
    // The checksum follows the 17 bytes of type and data, at 29. It has to match the new size, or
    // a reader could refuse the file for a bad checksum before it looks at the size.
    bytes.replace(29, 4, bigEndian(crc32Of(body)));
    return bytes;
}

// A progressive JPEG whose last scan comes again and again: each scan is a pass over the whole
// picture.
std::string jpegOfManyScans(int repeats) {
    const std::string bytes = encoded(portrait(256, 256), "jpeg", 90, true);
    // FF DA starts a scan and FF D9 ends the picture. Inside the compressed data a plain FF byte
    // is followed by a zero, so searching from the back finds the real markers.
    const size_t lastScan = bytes.rfind("\xff\xda");
    const size_t end = bytes.rfind("\xff\xd9");
    std::string scans;
    // Each copy runs from the scan's marker up to, but not including, the end marker.
    for (int i = 0; i < repeats; ++i)
        scans += bytes.substr(lastScan, end - lastScan);
    // The copies go in before the end marker, so a decoder has to read them as part of the same
    // picture.
    return bytes.substr(0, end) + scans + bytes.substr(end);
}

// A WebP that says it is animated.
std::string animatedWebp() {
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The chunk
    // holds 10 bytes: the flags, with 2 marking animation, then width and height less one in three
    // bytes each, so 15 stands for 16 pixels.
    std::string chunk = "VP8X" + std::string("\x0a\x00\x00\x00", 4) + std::string("\x02\0\0\0", 4) +
                        std::string("\x0f\0\0\x0f\0\0", 6);
    // The animation chunk has 6 bytes, for the background colour and the loop count. No frame
    // follows it.
    chunk += "ANIM" + std::string("\x06\0\0\0", 4) + std::string(6, '\0');
    // RIFF counts what comes after the size field: 4 for "WEBP", 18 for the first chunk and 14 for
    // the second, 36 in all. The bytes are written lowest first, the other way round from
    // bigEndian().
    const uint32_t size = uint32_t(4 + chunk.size());
    return "RIFF" + std::string{char(size), char(size >> 8), char(size >> 16), char(size >> 24)} +
           "WEBP" + chunk;
}

// A PNG chunk with its checksum.
std::string pngChunk(const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data.
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// A 1 x 1 PNG whose 250 packed comments, some 1 MB as stored, each unpack to 4 MB.
std::string pngOfPackedComments() {
    // qCompress puts the length before the zlib stream a PNG holds.
    const std::string fourMegabytes =
        qCompress(QByteArray(4 * 1024 * 1024, '\0'), 9).mid(4).toStdString();
    const std::string png = encoded(blank(1, 1), "png");
    // "IDAT" is preceded by its 4-byte length, so stepping back 4 lands on the start of the chunk.
    const size_t pixels = png.find("IDAT") - 4;
    std::string comments;
    // A zTXt chunk holds a keyword, a zero that ends it, a zero for the compression method and
    // then the zlib stream. The explicit length of 2 keeps both zeros.
    for (int i = 0; i < 250; ++i)
        comments += pngChunk("zTXt", "Comment" + std::to_string(i) + std::string("\0\0", 2) +
                                         fourMegabytes);
    // Placed before the pixel data, the comments are met by a decoder that reads the file in order
    // before it reaches the picture.
    return png.substr(0, pixels) + comments + png.substr(pixels);
}

// `member` uploads and signs with the school's token. `browser` is given no token of its own, so a
// rendition it receives was opened by the address alone.
class StorageRenditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        member.bearer(school.token);
        browser.apiKey("");
    }

    // Uploads as the member, under the school's id as the first folder. The type is whatever the
    // caller declares and need not fit the bytes. x-upsert lets a name be stored again.
    std::string stored(const std::string& name, const std::string& bytes,
                       const std::string& type = "image/jpeg") {
        const std::string key = school.id + "/" + name;
        const Reply uploaded = member.post("/storage/v1/object/sample-files/" + key, bytes,
                                           {{"x-upsert", "true"}}, type);
        EXPECT_EQ(uploaded.status, 200) << uploaded.body;
        return key;
    }

    // Gives back the reply unchecked and takes the caller as an argument, so that refusals and
    // other schools' members can be tested with it too.
    Reply signFor(GatewayClient& caller, const std::string& key, const nlohmann::json& transform) {
        return caller.post("/storage/v1/object/sign/sample-files/" + key,
                           nlohmann::json({{"expiresIn", 60}, {"transform", transform}}).dump());
    }

    // The signed rendition's address, relative to /storage/v1.
    std::string signedAddress(const std::string& key, const nlohmann::json& transform) {
        // For transforms that are meant to be accepted. If signing fails, that is recorded here
        // and the test goes on with the address it got.
        const Reply signedReply = signFor(member, key, transform);
        EXPECT_EQ(signedReply.status, 200) << signedReply.body;
        return signedReply.json().value("signedURL", "");
    }

    // Signs as the member and fetches as the browser, the way a page shows a picture. An empty
    // `accept` sends no such header from here, which stands for a client that did not ask for
    // WebP.
    Reply rendition(const std::string& key, const nlohmann::json& transform,
                    const std::string& accept = "") {
        httplib::Headers headers;
        if (!accept.empty())
            headers.emplace("Accept", accept);
        return browser.get("/storage/v1" + signedAddress(key, transform), headers);
    }

    // A school's logo, uploaded as the platform does.
    std::string storedLogo(const std::string& name, const std::string& bytes,
                           const std::string& type) {
        // The bucket for logos is written with the service key, sent both as API key and as bearer
        // token.
        const std::string serviceKey = TestBackend::get().serviceKey.toStdString();
        GatewayClient service;
        service.apiKey(serviceKey).bearer(serviceKey);
        const std::string key = school.id + "/" + name;
        const Reply uploaded = service.post("/storage/v1/object/school-logos/" + key, bytes,
                                            {{"x-upsert", "true"}}, type);
        EXPECT_EQ(uploaded.status, 200) << uploaded.body;
        return key;
    }

    SampleSchool school;
    GatewayClient member;
    GatewayClient browser;
};

TEST_F(StorageRenditionTest, ARenditionHasTheSizeAndFormatAsked) {
    const std::string original = encoded(portrait(), "jpeg");
    const std::string key = stored("portrait.jpg", original);
    // A browser's usual list for pictures. It names AVIF first, yet the replies are expected in
    // WebP.
    const std::string webp = "image/avif,image/webp,image/apng,image/*,*/*;q=0.8";
    struct Case {
        const char* name;
        nlohmann::json transform;
        std::string accept;
        const char* type;
        int width;
        int height;
    };
    // The source is 1200 by 1600. Filling 312 by 368 scales by 312/1200 = 0.26 to 312 by 416, and
    // 48 rows are cut. Contained in 300 by 300, it scales by 300/1600 and becomes 225 by 300. A
    // width of 600 alone halves both sides. Asked for 2000 by 2000, it gives a square of its own
    // width, 1200, instead of growing.
    const Case cases[] = {
        {"the card's frame, cut to fill it",
         {{"width", 312}, {"height", 368}},
         webp,
         "image/webp",
         312,
         368},
        {"the same for a client that takes no WebP",
         {{"width", 312}, {"height", 368}},
         "",
         "image/jpeg",
         312,
         368},
        {"a square",
         {{"width", 228}, {"height", 228}, {"resize", "cover"}, {"quality", 60}},
         webp,
         "image/webp",
         228,
         228},
        {"kept whole inside",
         {{"width", 300}, {"height", 300}, {"resize", "contain"}},
         webp,
         "image/webp",
         225,
         300},
        {"stretched",
         {{"width", 300}, {"height", 300}, {"resize", "fill"}},
         webp,
         "image/webp",
         300,
         300},
        {"a width alone", {{"width", 600}}, webp, "image/webp", 600, 800},
        {"never enlarged", {{"width", 2000}, {"height", 2000}}, webp, "image/webp", 1200, 1200},
        {"in the stored format",
         {{"width", 120}, {"format", "origin"}},
         webp,
         "image/jpeg",
         120,
         160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = rendition(key, c.transform, c.accept);
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.header("Content-Type"), c.type);
        const QImage image = decoded(reply.body);
        // Checked before the pixels are read, since a null image has none.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_LT(reply.body.size(), original.size());
        // Red above, blue below, the green stripe at the left: a portrait is cut at its top and
        // foot only.
        EXPECT_EQ(colourAt(image, image.width() / 2, 2), 'r');
        EXPECT_EQ(colourAt(image, image.width() / 2, image.height() - 3), 'b');
        EXPECT_EQ(colourAt(image, 1, image.height() / 2), 'g');
    }

    // The signed address names its rendition: a size added to it changes nothing.
    const std::string address = signedAddress(key, {{"width", 100}});
    // Both additions go against the token: followed, they would give a JPEG 600 wide. The reply
    // stays a WebP 100 wide.
    const Reply changed =
        browser.get("/storage/v1" + address + "&width=600&format=origin", {{"Accept", webp}});
    EXPECT_EQ(decoded(changed.body).width(), 100);
    EXPECT_EQ(changed.header("Content-Type"), "image/webp");
    // One address can give WebP or JPEG depending on the Accept header, so a cache has to keep the
    // two apart.
    EXPECT_EQ(changed.header("Vary"), "Accept");

    // With the caller's token, the rendition is asked for in the query.
    const Reply authenticated = member.get("/storage/v1/render/image/authenticated/sample-files/" +
                                               key + "?width=76&height=76&resize=cover&quality=70",
                                           {{"Accept", webp}});
    ASSERT_EQ(authenticated.status, 200) << authenticated.body;
    EXPECT_EQ(decoded(authenticated.body).size(), QSize(76, 76));

    // The stored photo is kept as it is, and the plain address still gives it whole.
    EXPECT_EQ(member.get("/storage/v1/object/sample-files/" + key).body, original);
    // Signed without a transform, the address leads to the object itself and not to a rendition.
    const Reply plain =
        member.post("/storage/v1/object/sign/sample-files/" + key, R"({"expiresIn":60})");
    const std::string plainAddress = plain.json()["signedURL"];
    EXPECT_THAT(plainAddress, testing::StartsWith("/object/sign/"));
    EXPECT_EQ(browser.get("/storage/v1" + plainAddress).body, original);
}

TEST_F(StorageRenditionTest, EachKindOfPictureKeepsItsLookAndTransparency) {
    QImage seeThrough = portrait(400, 400, QImage::Format_ARGB32);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&seeThrough);
        // Painting a transparent colour the normal way would change nothing; Clear wipes the
        // pixels it covers.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // The clear part starts at 302, which is not a multiple of 4. Scaled from 400 to 100,
        // pixel 75 covers columns 300 to 303, two of them red and two clear.
        painter.fillRect(302, 0, 98, 400, Qt::transparent);
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string accept;
        const char* type;
        bool transparent;
    };
    // Without an Accept header the expected type is that of the stored bytes.
    const Case cases[] = {
        {"PNG kept as PNG", encoded(seeThrough, "png"), "", "image/png", true},
        {"PNG to WebP", encoded(seeThrough, "png"), "image/webp", "image/webp", true},
        {"WebP kept as WebP", encoded(portrait(400, 400), "webp"), "", "image/webp", false},
        {"a grey JPEG",
         encoded(portrait(400, 400).convertToFormat(QImage::Format_Grayscale8), "jpeg"), "",
         "image/jpeg", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared as PNG in each case, even for the WebP and JPEG bytes, so the expected types
        // show that the gateway goes by the content.
        const std::string key = stored("kind-" + std::to_string(++index), c.bytes, "image/png");
        const Reply reply = rendition(key, {{"width", 100}, {"height", 100}}, c.accept);
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.header("Content-Type"), c.type);
        const QImage image = decoded(reply.body);
        EXPECT_EQ(image.size(), QSize(100, 100));
        if (c.transparent) {
            // Pixel 95 comes from columns 380 to 383, well inside the clear part, and pixel 40
            // from the untouched red.
            EXPECT_EQ(image.pixelColor(95, 50).alpha(), 0);
            EXPECT_EQ(image.pixelColor(40, 10).alpha(), 255);
            // Half of this pixel's part of the picture is clear: half seen, and no darker.
            EXPECT_NEAR(image.pixelColor(75, 10).alpha(), 128, 8);
            // Averaging the red of 200 with the black of clear pixels would give about 100, below
            // the limit in colourAt(). The colour has to be weighted by its opacity to stay red.
            EXPECT_EQ(colourAt(image, 75, 10), 'r') << "no dark fringe from the clear part";
        } else if (std::string(c.name) != "a grey JPEG") {
            // The grey picture is left out because it has no colours to tell apart.
            EXPECT_EQ(colourAt(image, 50, 5), 'r');
        }
    }
}

TEST_F(StorageRenditionTest, APictureIsShownAsItsOrientationTagTurnsIt) {
    // Stored on its side, 1600 by 1200, with the tag that turns it a quarter clockwise.
    QTransform quarter;
    // Qt turns clockwise for positive angles, so -90 lays the portrait on its left side, and the
    // tag below has to undo that.
    quarter.rotate(-90);
    const QImage lying = portrait().transformed(quarter);
    ASSERT_EQ(lying.size(), QSize(1600, 1200));
    std::string bytes = encoded(lying, "jpeg");
    // The first 16 bytes are the Exif mark, a big-endian TIFF header, the offset 8 and a count of
    // one entry. The next 16 are the entry itself, tag 0x0112 (orientation) as a short with value
    // 6, and a zero for no further directory.
    const std::string exif = std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01", 16) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 16);
    // The segment goes right after the 2-byte start marker. Its length counts its own two bytes,
    // 32 + 2 = 34, and substr(2) keeps the lower two of the four bytes.
    bytes.insert(2, "\xff\xe1" + bigEndian(uint32_t(exif.size() + 2)).substr(2) + exif);
    const std::string key = stored("lying.jpg", bytes);
    const QImage image = decoded(rendition(key, {{"width", 300}}).body);
    // The width applies to the picture as turned, 1200 by 1600, so 300 gives a height of 400. Left
    // lying it would be 300 by 225.
    ASSERT_EQ(image.size(), QSize(300, 400));
    EXPECT_EQ(colourAt(image, 150, 5), 'r');
    EXPECT_EQ(colourAt(image, 150, 395), 'b');
    EXPECT_EQ(colourAt(image, 2, 200), 'g');
}

TEST_F(StorageRenditionTest, ARenditionObeysTheObjectsRowRules) {
    const std::string key = stored("private.jpg", encoded(portrait(), "jpeg"));
    const nlohmann::json transform = {{"width", 76}, {"height", 76}};
    const std::string address = signedAddress(key, transform);
    ASSERT_THAT(address, testing::StartsWith("/render/image/sign/sample-files/" + key + "?token="));
    // The rendition is made once by each way in before others are turned away, so the refusals
    // below are not caused by a picture that cannot be rendered.
    ASSERT_EQ(browser.get("/storage/v1" + address).status, 200);
    const std::string query = "?width=76&height=76";
    ASSERT_EQ(
        member.get("/storage/v1/render/image/authenticated/sample-files/" + key + query).status,
        200);

    // Another school's member neither signs nor reads it, though it was just made and kept.
    const SampleSchool other = SampleSchool::create();
    GatewayClient outsider;
    outsider.bearer(other.token);
    // The answer is 404 and not 403, the same as for an object that does not exist.
    EXPECT_EQ(signFor(outsider, key, transform).status, 404);
    EXPECT_EQ(
        outsider.get("/storage/v1/render/image/authenticated/sample-files/" + key + query).status,
        404);
    // This client keeps its default API key and has no bearer token: it is told 404. The browser,
    // whose key was replaced in SetUp, is stopped with 401.
    GatewayClient anonymous;
    EXPECT_EQ(
        anonymous.get("/storage/v1/render/image/authenticated/sample-files/" + key + query).status,
        404);
    EXPECT_EQ(
        browser.get("/storage/v1/render/image/authenticated/sample-files/" + key + query).status,
        401);

    // A token names one object; a changed token is refused.
    const std::string token = address.substr(address.find("?token="));
    const std::string otherKey = stored("other.jpg", encoded(portrait(20, 20), "jpeg"));
    EXPECT_EQ(browser.get("/storage/v1/render/image/sign/sample-files/" + otherKey + token).status,
              400);
    std::string tampered = address;
    // An 'A' becomes 'B' and anything else becomes 'A', so the text differs from the signed one
    // whatever it ended in.
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(browser.get("/storage/v1" + tampered).status, 400);

    // Once the object is removed, its rendition is gone too.
    ASSERT_EQ(
        member.del("/storage/v1/object/sample-files", nlohmann::json({{"prefixes", {key}}}).dump())
            .status,
        200);
    // The token still names the object and was not withdrawn. The 404 shows that the object is
    // looked up again and that a rendition made earlier is not served in its place.
    EXPECT_EQ(browser.get("/storage/v1" + address).status, 404);
    EXPECT_EQ(
        member.get("/storage/v1/render/image/authenticated/sample-files/" + key + query).status,
        404);
}

TEST_F(StorageRenditionTest, ATransformOutOfBoundsIsRefused) {
    const std::string key = stored("bounds.jpg", encoded(portrait(40, 40), "jpeg"));
    // Covers sizes and qualities outside the range, a fraction, a number sent as text, unknown
    // words, and a transform that is not an object. They are refused when signing, so no address
    // is given out for them.
    for (const nlohmann::json& transform :
         {nlohmann::json{{"width", 0}}, nlohmann::json{{"width", 2501}},
          nlohmann::json{{"height", -3}}, nlohmann::json{{"width", 10.5}},
          nlohmann::json{{"width", "100"}}, nlohmann::json{{"quality", 19}},
          nlohmann::json{{"quality", 101}}, nlohmann::json{{"resize", "stretch"}},
          nlohmann::json{{"format", "avif"}}, nlohmann::json("small")}) {
        const Reply reply = signFor(member, key, transform);
        EXPECT_EQ(reply.status, 400) << transform.dump() << ": " << reply.body;
    }
    // Here the values arrive as text from the query. 99999999999 does not fit in 32 bits and has
    // to be refused, not wrapped round to some smaller number.
    for (const std::string query : {"width=abc", "width=0", "height=99999999999", "quality=5",
                                    "resize=huge", "format=gif", "width=-1"}) {
        const Reply reply =
            member.get("/storage/v1/render/image/authenticated/sample-files/" + key + "?" + query);
        EXPECT_EQ(reply.status, 400) << query << ": " << reply.body;
    }
}

TEST_F(StorageRenditionTest, PicturesMadeToHurtAreRefusedAndTheGatewayCarriesOn) {
    const std::string jpeg = encoded(portrait(), "jpeg");
    struct Case {
        const char* name;
        std::string bytes;
        // More than one status can be right: a decoder may still make a picture from a JPEG that
        // is cut short, or give it up.
        std::vector<int> statuses;
    };
    // The large ones are small as files but not when unpacked: 8000 by 8000 is 64 million pixels
    // and 4200 by 4200 is 17.64 million. The PNG that claims 100000 by 100000 holds the data of a
    // 4 by 4 picture.
    const Case cases[] = {
        {"not a picture", "GIF89a\x01\0\x01\0\0\0\0;", {422}},
        {"text", "hello, this is not a picture", {422}},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() / 3), {200, 422}},
        {"a JPEG of its head only", jpeg.substr(0, 300), {422}},
        {"a PNG that claims a huge size", pngClaiming(100000, 100000), {422}},
        {"a PNG of more pixels than a picture may have", encoded(blank(8000, 8000), "png"), {422}},
        {"a JPEG of more pixels than a picture may have",
         encoded(portrait(4200, 4200), "jpeg", 30),
         {422}},
        {"a JPEG of a great many scans", jpegOfManyScans(3000), {422}},
        {"an animated WebP", animatedWebp(), {422}},
        {"a WebP cut short", encoded(portrait(), "webp").substr(0, 400), {422}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At most 2 MiB per file, so what gets refused is the content and not a large upload.
        ASSERT_LE(c.bytes.size(), 2097152u);
        // The upload itself is expected to succeed; the refusal comes when a rendition is asked
        // for.
        const std::string key = stored("hostile-" + std::to_string(++index) + ".jpg", c.bytes);
        const Reply reply = rendition(key, {{"width", 76}, {"height", 76}}, "image/webp");
        EXPECT_THAT(c.statuses, testing::Contains(reply.status)) << reply.body;
        if (reply.status == 422)
            EXPECT_EQ(reply.json()["error"], "InvalidImage");
        else
            EXPECT_EQ(decoded(reply.body).size(), QSize(76, 76));
    }
    // An ordinary picture after the bad ones shows that the gateway is still able to render.
    const Reply sound = rendition(stored("sound.jpg", jpeg), {{"width", 76}, {"height", 76}});
    EXPECT_EQ(sound.status, 200);
    EXPECT_EQ(decoded(sound.body).size(), QSize(76, 76));
}

// A token signed for a rendition opens that rendition, and never the object it is made of.
TEST_F(StorageRenditionTest, ARenditionsTokenOpensItsRenditionOnly) {
    const std::string original = encoded(portrait(), "jpeg");
    const std::string key = stored("token.jpg", original);
    const std::string address = signedAddress(key, {{"width", 76}, {"height", 76}});
    // The token works where it belongs, so the refusal below is not due to an expired or broken
    // one.
    ASSERT_EQ(browser.get("/storage/v1" + address).status, 200);
    const std::string token = address.substr(address.find("?token="));
    // Same object and same token, but on the path that serves stored objects whole.
    const Reply whole = browser.get("/storage/v1/object/sign/sample-files/" + key + token);
    EXPECT_EQ(whole.status, 400);
    EXPECT_THAT(whole.body, testing::HasSubstr("InvalidJWT"));
    EXPECT_NE(whole.body, original) << "the whole photo";
}

// A public bucket's picture at the size asked, for anyone, as its bytes are; a bucket that is not
// public has no such address.
TEST_F(StorageRenditionTest, APublicBucketsPictureIsServedAtTheSizeAskedToAnyone) {
    const std::string logo = storedLogo("logo-1.jpg", encoded(portrait(), "jpeg"), "image/jpeg");
    const std::string address = "/storage/v1/render/image/public/school-logos/" + logo;
    const Reply reply = browser.get(address + "?width=76&height=76", {{"Accept", "image/webp"}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.header("Content-Type"), "image/webp");
    // This public address is expected to let caches keep the picture for 3600 seconds, an hour.
    EXPECT_EQ(reply.header("Cache-Control"), "max-age=3600");
    EXPECT_EQ(decoded(reply.body).size(), QSize(76, 76));
    // The limits on the request hold without a signature too.
    EXPECT_EQ(browser.get(address + "?width=0").status, 400);

    const std::string own = stored("own.jpg", encoded(portrait(40, 40), "jpeg"));
    // A bucket that is not public gets the same 404 as one that does not exist, so the status does
    // not tell them apart.
    EXPECT_EQ(
        browser.get("/storage/v1/render/image/public/sample-files/" + own + "?width=20").status,
        404);
    EXPECT_EQ(
        browser.get("/storage/v1/render/image/public/no-such-bucket/" + own + "?width=20").status,
        404);
}

// A logo of one pixel behind 250 packed comments that unpack to 1 GB: refused before any comment
// is unpacked, eight at once, and the gateway goes on making renditions.
TEST_F(StorageRenditionTest, APngOfPackedCommentsIsRefusedAndTheGatewayCarriesOn) {
    const std::string bytes = pngOfPackedComments();
    // 4 MB of zeros pack to a few kilobytes, so 250 such comments still fit under 2 MiB.
    ASSERT_LE(bytes.size(), 2097152u);
    const std::string address = "/storage/v1/render/image/public/school-logos/" +
                                storedLogo("logo-2.png", bytes, "image/png");
    std::vector<std::future<Reply>> asked;
    // The widths run from 70 to 77, so the eight requests ask for eight different renditions and
    // none can be answered with another's result.
    for (int width = 70; width < 78; ++width) {
        // launch::async gives each request a thread of its own. Without it the calls could be put
        // off until get() and run one after another. Each thread also has its own client and
        // copies of the address and width.
        asked.push_back(std::async(std::launch::async, [address, width] {
            GatewayClient anyone;
            anyone.apiKey("");
            return anyone.get(address + "?width=" + std::to_string(width));
        }));
    }
    for (auto& reply : asked) {
        // get() waits for that request and may be called once per future.
        const Reply refused = reply.get();
        EXPECT_EQ(refused.status, 422);
        EXPECT_THAT(refused.body, testing::HasSubstr("InvalidImage"));
    }
    // Asked after the eight refusals, this shows that they did not use up what the gateway needs
    // to make a rendition.
    const Reply sound = rendition(stored("after.jpg", encoded(portrait(), "jpeg")),
                                  {{"width", 76}, {"height", 76}});
    EXPECT_EQ(sound.status, 200);
    EXPECT_EQ(decoded(sound.body).size(), QSize(76, 76));
}

} // namespace
} // namespace velmora::test
