#include "image_rendition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vips/vips.h>

// Pictures are decoded, turned, resized and encoded by libvips. What is ours: the limits, checked
// before anything is decoded (the picture's size from its header, a PNG's packed text), the time
// limit, which each read of the stored bytes checks while the loader decodes and each strip of the
// encoding checks after, and the size a transform asks for.

namespace velmora::gateway {

namespace {

using Clock = std::chrono::steady_clock;
using Reason = RenditionError::Reason;

void ignoreLibraryWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips, started once for the process. Each rendition runs on one thread (the gateway decides
// how many are made at once), no operation's result is kept for later, and of its loaders only
// those of the three kinds of picture served are open: none of the others ever sees stored bytes.
void startImageLibrary() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (VIPS_INIT("velmora-backend") != 0)
            return;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_block_untrusted_set(TRUE);
        vips_operation_block_set("VipsForeignLoad", TRUE);
        for (const char* loader :
             {"VipsForeignLoadJpegSource", "VipsForeignLoadPngSource", "VipsForeignLoadWebpSource"})
            vips_operation_block_set(loader, FALSE);
        // A picture refused is answered as refused: what its loader complained of on the way is
        // no news for the gateway's log.
        g_log_set_handler("VIPS",
                          GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                         G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                          ignoreLibraryWarning, nullptr);
        started = true;
    });
    if (!started)
        throw std::runtime_error("the image library could not start");
}

// One reference to a libvips object, given up when it goes.
template <typename Object> class Held {
public:
    Held() = default;
    explicit Held(Object* object)
        : object_(object) {}
    ~Held() {
        if (object_)
            g_object_unref(object_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Object* get() const { return object_; }
    Object** out() { return &object_; } // for a call that makes one, while none is held
    explicit operator bool() const { return object_ != nullptr; }

private:
    Object* object_ = nullptr;
};

// The stored bytes as libvips reads them. Its loaders read as they decode, so a read that comes
// after the deadline fails, and the decoding with it: the time limit holds while a picture is
// decoded, however its kind spreads the work.
class TimedSource {
public:
    TimedSource(std::string_view bytes, Clock::time_point deadline)
        : bytes_(bytes)
        , deadline_(deadline)
        , source_(vips_source_custom_new()) {
        if (!source_)
            throw std::bad_alloc();
        g_signal_connect(source_.get(), "read", G_CALLBACK(&TimedSource::read), this);
        g_signal_connect(source_.get(), "seek", G_CALLBACK(&TimedSource::seek), this);
    }
    ~TimedSource() { g_signal_handlers_disconnect_by_data(source_.get(), this); }
    TimedSource(const TimedSource&) = delete;
    TimedSource& operator=(const TimedSource&) = delete;

    VipsSource* source() const { return VIPS_SOURCE(source_.get()); }
    Clock::time_point deadline() const { return deadline_; }
    bool late() const { return late_; }

private:
    static gint64 read(VipsSourceCustom*, void* buffer, gint64 length, TimedSource* self) {
        if (Clock::now() > self->deadline_) {
            self->late_ = true;
            return -1;
        }
        const size_t count = std::min(static_cast<size_t>(std::max<gint64>(length, 0)),
                                      self->bytes_.size() - self->at_);
        std::memcpy(buffer, self->bytes_.data() + self->at_, count);
        self->at_ += count;
        return static_cast<gint64>(count);
    }

    static gint64 seek(VipsSourceCustom*, gint64 offset, int whence, TimedSource* self) {
        const auto size = static_cast<gint64>(self->bytes_.size());
        const gint64 from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? gint64(self->at_) : size;
        if (offset < -from || offset > size - from)
            return -1;
        self->at_ = static_cast<size_t>(from + offset);
        return from + offset;
    }

    std::string_view bytes_;
    size_t at_ = 0;
    const Clock::time_point deadline_;
    std::atomic<bool> late_{false};
    Held<VipsSourceCustom> source_;
};

// Stops the encoding of a rendition once the deadline has passed; libvips asks it between strips.
struct EncodingWatch {
    Clock::time_point deadline;
    std::atomic<bool> late{false};

    static void onEval(VipsImage* image, VipsProgress*, EncodingWatch* watch) {
        if (Clock::now() > watch->deadline) {
            watch->late = true;
            vips_image_set_kill(image, TRUE);
        }
    }
};

[[noreturn]] void refuse(Reason reason, const char* message) {
    vips_error_clear(); // its words are the library's: the caller is told ours
    throw RenditionError(reason, message);
}

void checkSize(long width, long height, const RenditionLimits& limits) {
    if (width <= 0 || height <= 0)
        throw RenditionError(Reason::Unreadable, "The picture has no size");
    if (width > limits.maxSourceSide || height > limits.maxSourceSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            limits.maxSourcePixels)
        throw RenditionError(Reason::TooLarge, "The picture has too many pixels to transform");
}

std::uint32_t bigEndian32(std::string_view bytes, size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The bytes of a PNG's compressed text chunks (zTXt, and iTXt marked compressed) before its
// pixels, as stored. Only the chunks' lengths and heads are read.
size_t packedPngText(std::string_view png) {
    size_t total = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = bigEndian32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > png.size() - at - 12)
            break;
        const std::string_view data = png.substr(at + 8, length);
        if (type == "zTXt")
            total += length;
        if (type == "iTXt") {
            const size_t keywordEnd = data.find('\0');
            if (keywordEnd != std::string_view::npos && keywordEnd + 1 < data.size() &&
                data[keywordEnd + 1] != 0)
                total += length;
        }
        at += length + 12;
    }
    return total;
}

struct Size {
    int width = 0;
    int height = 0;
};

int side(double value) {
    return std::max(1, static_cast<int>(std::lround(value)));
}

// The rendition's size for a picture shown at `width` by `height`. A rendition is never larger
// than the picture: a cover that would have to be enlarged keeps the asked proportions at the
// picture's own scale.
Size renditionSize(int width, int height, const Transform& transform) {
    const double sx = double(transform.width) / width;
    const double sy = double(transform.height) / height;
    if (transform.width == 0 && transform.height == 0)
        return {width, height};
    if (transform.width == 0 || transform.height == 0) {
        const double s = std::min(1.0, transform.width == 0 ? sy : sx);
        return {side(width * s), side(height * s)};
    }
    switch (transform.resize) {
    case ResizeMode::Cover: {
        const double over = std::max(1.0, std::max(sx, sy));
        return {side(transform.width / over), side(transform.height / over)};
    }
    case ResizeMode::Contain: {
        const double s = std::min({sx, sy, 1.0});
        return {side(width * s), side(height * s)};
    }
    case ResizeMode::Fill:
        return {side(width * std::min(1.0, sx)), side(height * std::min(1.0, sy))};
    }
    return {width, height};
}

const char* resizeName(ResizeMode mode) {
    switch (mode) {
    case ResizeMode::Contain:
        return "contain";
    case ResizeMode::Fill:
        return "fill";
    case ResizeMode::Cover:
        break;
    }
    return "cover";
}

} // namespace

std::string Transform::text() const {
    std::string out;
    if (width > 0)
        out += "width:" + std::to_string(width) + ",";
    if (height > 0)
        out += "height:" + std::to_string(height) + ",";
    out += std::string("resize:") + resizeName(resize) + ",quality:" + std::to_string(quality);
    if (originFormat)
        out += ",format:origin";
    return out;
}

std::optional<Transform> Transform::fromText(std::string_view text) {
    Transform transform;
    bool sawQuality = false;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = item.substr(0, colon);
        const std::string value(item.substr(colon + 1));
        const auto number = [&](int low, int high) -> std::optional<int> {
            if (value.empty() || value.size() > 4 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const int parsed = std::stoi(value);
            return parsed >= low && parsed <= high ? std::optional<int>(parsed) : std::nullopt;
        };
        if (name == "width" || name == "height") {
            const auto parsed = number(1, maxSide);
            if (!parsed)
                return std::nullopt;
            (name == "width" ? transform.width : transform.height) = *parsed;
        } else if (name == "quality") {
            const auto parsed = number(minQuality, maxQuality);
            if (!parsed)
                return std::nullopt;
            transform.quality = *parsed;
            sawQuality = true;
        } else if (name == "resize") {
            if (value == "cover")
                transform.resize = ResizeMode::Cover;
            else if (value == "contain")
                transform.resize = ResizeMode::Contain;
            else if (value == "fill")
                transform.resize = ResizeMode::Fill;
            else
                return std::nullopt;
        } else if (name == "format" && value == "origin") {
            transform.originFormat = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sawQuality)
        return std::nullopt;
    return transform;
}

std::optional<ImageKind> pictureKind(std::string_view bytes) {
    const auto starts = [&](std::string_view prefix, size_t at = 0) {
        return bytes.size() >= at + prefix.size() && bytes.substr(at, prefix.size()) == prefix;
    };
    if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8)))
        return ImageKind::Png;
    if (starts("\xff\xd8\xff"))
        return ImageKind::Jpeg;
    if (starts("RIFF") && starts("WEBP", 8))
        return ImageKind::Webp;
    return std::nullopt;
}

Rendition renderPicture(std::string_view source, const Transform& transform, bool webpAccepted,
                        const RenditionLimits& limits) {
    const auto kind = pictureKind(source);
    if (!kind)
        throw RenditionError(Reason::NotAPicture, "The object is not a PNG, JPEG or WebP picture");
    if (*kind == ImageKind::Png && packedPngText(source) > limits.maxPackedPngText)
        throw RenditionError(Reason::TooLarge, "The picture carries too much packed text");
    startImageLibrary();
    TimedSource input(source, Clock::now() + limits.timeLimit);
    const auto failed = [&](const char* message) {
        refuse(input.late() ? Reason::TooSlow : Reason::Unreadable,
               input.late() ? "The picture took too long to transform" : message);
    };

    // Its header first: size, pages and orientation, before any pixel is decoded.
    Size shown;
    {
        Held<VipsImage> header(vips_image_new_from_source(input.source(), "", "access",
                                                          VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                          VIPS_FAIL_ON_ERROR, nullptr));
        if (!header)
            failed("The picture could not be read");
        const int width = vips_image_get_width(header.get());
        const int height = vips_image_get_height(header.get());
        checkSize(width, height, limits);
        if (vips_image_get_n_pages(header.get()) > 1)
            refuse(Reason::NotAPicture, "An animated picture is not a still picture");
        const bool sideways = vips_image_get_orientation_swap(header.get()) != 0;
        shown = {sideways ? height : width, sideways ? width : height};
    }

    // Straight from the stored bytes: a JPEG is decoded at the least eighth of its size that
    // leaves the final resize room, a WebP by its own scaler; turned as its orientation tag says.
    const Size size = renditionSize(shown.width, shown.height, transform);
    const bool cover =
        transform.width > 0 && transform.height > 0 && transform.resize == ResizeMode::Cover;
    const bool fill =
        transform.width > 0 && transform.height > 0 && transform.resize == ResizeMode::Fill;
    Held<VipsImage> picture;
    if (vips_thumbnail_source(input.source(), picture.out(), size.width, "height", size.height,
                              "size", fill ? VIPS_SIZE_FORCE : VIPS_SIZE_DOWN, "crop",
                              cover ? VIPS_INTERESTING_CENTRE : VIPS_INTERESTING_NONE,
                              "option_string", "fail_on=error", nullptr) != 0 ||
        input.late())
        failed("The picture could not be read");

    const ImageKind format = webpAccepted && !transform.originFormat ? ImageKind::Webp : *kind;
    VipsImage* out = picture.get();
    EncodingWatch watch{input.deadline()};
    vips_image_set_progress(out, TRUE);
    g_signal_connect(out, "eval", G_CALLBACK(&EncodingWatch::onEval), &watch);

    void* bytes = nullptr;
    size_t length = 0;
    int status = -1;
    Rendition rendition;
    switch (format) {
    case ImageKind::Jpeg:
        status = vips_jpegsave_buffer(out, &bytes, &length, "Q", transform.quality, "strip", TRUE,
                                      "optimize_coding", TRUE, nullptr);
        rendition.contentType = "image/jpeg";
        break;
    case ImageKind::Png:
        status = vips_pngsave_buffer(out, &bytes, &length, "strip", TRUE, "bitdepth", 8, nullptr);
        rendition.contentType = "image/png";
        break;
    case ImageKind::Webp:
        status = vips_webpsave_buffer(out, &bytes, &length, "Q", transform.quality, "strip", TRUE,
                                      nullptr);
        rendition.contentType = "image/webp";
        break;
    }
    if (status == 0)
        rendition.bytes.assign(static_cast<const char*>(bytes), length);
    g_free(bytes);
    if (watch.late)
        refuse(Reason::TooSlow, "The picture took too long to transform");
    if (status != 0)
        failed("The rendition could not be made");
    rendition.width = vips_image_get_width(out);
    rendition.height = vips_image_get_height(out);
    return rendition;
}

} // namespace velmora::gateway
