// Renditions within their limits, on pictures made here byte by byte: a PNG's packed text is
// weighed before anything unpacks it, and the time limit holds while a picture is decoded, not
// only once it has been.
#include "image_rendition.h"

#include <cstdint>
#include <gmock/gmock.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace velmora::gateway {
namespace {

std::string bigEndian(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string chunk(const std::string& type, const std::string& data) {
    const std::string named = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(named.data()), uInt(named.size()));
    return bigEndian(uint32_t(data.size())) + named + bigEndian(uint32_t(crc));
}

std::string packed(const std::string& text) {
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// A grey PNG, its chunks before the pixels given.
std::string greyPng(uint32_t width, uint32_t height, const std::string& pixels,
                    const std::string& before = "") {
    const std::string header =
        bigEndian(width) + bigEndian(height) + std::string("\x08\0\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + before + chunk("IDAT", pixels) +
           chunk("IEND", "");
}

std::string smallPng(const std::string& before) {
    return greyPng(2, 2, packed(std::string("\0\x80\x80\0\x80\x80", 6)), before);
}

// A grey picture of zeros, its pixels packed as one block of a thousand rows sent again and again:
// a picture of `width` x `height` pixels in a few hundred kilobytes. Its last thousand rows are
// missing.
std::string zeroPngCutShort(uint32_t width, uint32_t height) {
    const uint64_t piece = uint64_t(width + 1) * 1000; // a filter byte before each row
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(piece, '\0');
    std::string block(deflateBound(&stream, uLong(piece)) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = uInt(piece);
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = uInt(block.size());
    EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK); // a block that needs nothing before it
    block.resize(block.size() - stream.avail_out);
    deflateEnd(&stream);
    std::string pixels = "\x78\xda";
    for (uint32_t rows = 1000; rows < height; rows += 1000)
        pixels += block;
    return greyPng(width, height, pixels);
}

void expectRefused(const std::string& picture, RenditionError::Reason reason,
                   const RenditionLimits& limits = {}) {
    Transform transform;
    transform.width = 76;
    transform.height = 76;
    try {
        renderPicture(picture, transform, true, limits);
        ADD_FAILURE() << "the picture was made into a rendition";
    } catch (const RenditionError& error) {
        EXPECT_EQ(error.reason, reason) << error.what();
    }
}

TEST(ImageRenditionTest, APngsPackedTextIsWeighedBeforeAnythingUnpacksIt) {
    // Each comment unpacks to 4 MB: 250 of them, some 1 MB as stored, to 1 GB.
    const std::string fourMegabytes = packed(std::string(4 * 1024 * 1024, '\0'));
    std::string comments;
    std::string international;
    for (int i = 0; i < 250; ++i) {
        const std::string key = "Comment" + std::to_string(i);
        comments += chunk("zTXt", key + std::string("\0\0", 2) + fourMegabytes);
        international += chunk("iTXt", key + std::string("\0\1\0\0\0", 5) + fourMegabytes);
    }
    expectRefused(smallPng(comments), RenditionError::Reason::TooLarge);
    expectRefused(smallPng(international), RenditionError::Reason::TooLarge);

    // What a picture usually carries passes: a packed comment, and long text stored as it is.
    const std::string xmp = "<x:xmpmeta>" + std::string(200 * 1024, 'x') + "</x:xmpmeta>";
    for (const std::string& text :
         {chunk("zTXt", std::string("Comment\0\0", 9) + packed("Made with a camera")),
          chunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp)}) {
        Transform transform;
        transform.width = 2;
        const Rendition rendition = renderPicture(smallPng(text), transform, false);
        EXPECT_EQ(rendition.contentType, "image/png");
        EXPECT_EQ(rendition.width, 2);
    }
}

// A picture of 900 million pixels (allowed here) takes seconds to decode, and only its end shows
// it broken: the time limit stops it while it is decoded, long before that end. Checked only once
// decoding is over, the limit would never be reached: the picture would be refused as unreadable.
TEST(ImageRenditionTest, TheTimeLimitHoldsWhileAPictureIsDecoded) {
    RenditionLimits limits;
    limits.maxSourceSide = 30000;
    limits.maxSourcePixels = 30000ULL * 30000ULL;
    limits.timeLimit = std::chrono::milliseconds(100);
    expectRefused(zeroPngCutShort(30000, 30000), RenditionError::Reason::TooSlow, limits);
}

} // namespace
} // namespace velmora::gateway
