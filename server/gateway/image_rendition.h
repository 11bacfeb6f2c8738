#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::gateway {

// How a picture is fitted to the asked width and height: cut to fill both (cover), shrunk to fit
// inside both (contain), or stretched to both (fill).
enum class ResizeMode { Cover, Contain, Fill };

// A rendition as storage is asked for one: a size (either side may be left to follow from the
// picture's proportions), how to fit it, the quality of a lossy encoding, and whether the
// picture keeps the format it was stored in or may travel as WebP to a client that takes it.
struct Transform {
    int width = 0; // 0: not given
    int height = 0;
    ResizeMode resize = ResizeMode::Cover;
    int quality = 80;
    bool originFormat = false;

    static constexpr int maxSide = 2500;
    static constexpr int minQuality = 20;
    static constexpr int maxQuality = 100;

    // "width:312,height:368,resize:cover,quality:80" (",format:origin" when kept), as a signed
    // token carries it; `fromText` reads only what `text` writes.
    std::string text() const;
    static std::optional<Transform> fromText(std::string_view text);
};

// What making a rendition may cost, checked before a pixel is decoded: the picture's pixels (a
// loader that needs the whole picture at once, as an interlaced PNG, a progressive JPEG's
// coefficients or a WebP do, holds at most 4096 x 4096 at 8 bytes each, 128 MiB), and a PNG's
// packed text as stored (its loader unpacks each byte to at most some thousand: 16 KiB of it to
// about 16 MiB); and the time from start to the encoded rendition, which holds while the picture
// is decoded.
struct RenditionLimits {
    std::uint64_t maxSourcePixels = 4096ULL * 4096ULL;
    int maxSourceSide = 16383;
    std::size_t maxPackedPngText = 16 * 1024;
    std::chrono::milliseconds timeLimit{10000};
};

enum class ImageKind { Png, Jpeg, Webp };

struct Rendition {
    std::string bytes;
    std::string contentType;
    int width = 0;
    int height = 0;
};

class RenditionError : public std::runtime_error {
public:
    enum class Reason { NotAPicture, TooLarge, Unreadable, TooSlow };
    RenditionError(Reason why, const std::string& message)
        : std::runtime_error(message)
        , reason(why) {}
    Reason reason;
};

// The kind of picture the bytes hold, by their first bytes, or none.
std::optional<ImageKind> pictureKind(std::string_view bytes);

// The stored picture resized as the transform asks, never larger than the picture itself, turned
// as its orientation tag says; WebP when `webpAccepted` and the transform does not keep the
// origin format. Throws RenditionError for anything that is not a PNG, JPEG or still WebP
// picture within the limits.
Rendition renderPicture(std::string_view source, const Transform& transform, bool webpAccepted,
                        const RenditionLimits& limits = {});

} // namespace velmora::gateway
