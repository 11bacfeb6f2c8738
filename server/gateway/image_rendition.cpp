#include "image_rendition.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <vector>
#include <webp/decode.h>
#include <webp/encode.h>

// The decoders report failures by a long jump back to the function that set it, so those
// functions hold no object with a destructor of its own that is made after their setjmp: the
// pictures they fill belong to their callers.

namespace velmora::gateway {

namespace {

using Clock = std::chrono::steady_clock;
using Reason = RenditionError::Reason;

struct Budget {
    Clock::time_point deadline;
    bool over() const { return Clock::now() > deadline; }
};

// 8-bit pixels, RGB or RGBA (straight alpha), row after row.
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<unsigned char> pixels;

    void allocate(int w, int h, int c) {
        width = w;
        height = h;
        channels = c;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(c), 0);
    }
    unsigned char* row(int y) {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
    }
    const unsigned char* row(int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
    }
};

void checkSize(long width, long height, const RenditionLimits& limits) {
    if (width <= 0 || height <= 0)
        throw RenditionError(Reason::Unreadable, "The picture has no size");
    if (width > limits.maxSourceSide || height > limits.maxSourceSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            limits.maxSourcePixels)
        throw RenditionError(Reason::TooLarge, "The picture has too many pixels to transform");
}

[[noreturn]] void tooSlow() {
    throw RenditionError(Reason::TooSlow, "The picture took too long to transform");
}

// Which part of the picture (in its own pixels, as it is shown) becomes the rendition, and the
// rendition's size. A rendition is never larger than the picture: what would have to be enlarged
// stays at the picture's own size.
struct Plan {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int outWidth = 0;
    int outHeight = 0;

    // The share of the picture's pixels the rendition needs.
    double scale() const { return std::max(outWidth / width, outHeight / height); }
};

int side(double value) {
    return std::max(1, static_cast<int>(std::lround(value)));
}

Plan planFor(int width, int height, const Transform& transform) {
    Plan plan{0, 0, double(width), double(height), width, height};
    const double sx = double(transform.width) / width;
    const double sy = double(transform.height) / height;
    if (transform.width == 0 && transform.height == 0)
        return plan;
    if (transform.width == 0 || transform.height == 0) {
        const double s = std::min(1.0, transform.width == 0 ? sy : sx);
        plan.outWidth = side(width * s);
        plan.outHeight = side(height * s);
        return plan;
    }
    switch (transform.resize) {
    case ResizeMode::Cover: {
        const double s = std::max(sx, sy);
        plan.width = std::min<double>(width, transform.width / s);
        plan.height = std::min<double>(height, transform.height / s);
        plan.x = (width - plan.width) / 2;
        plan.y = (height - plan.height) / 2;
        plan.outWidth = side(plan.width * std::min(1.0, s));
        plan.outHeight = side(plan.height * std::min(1.0, s));
        break;
    }
    case ResizeMode::Contain: {
        const double s = std::min({sx, sy, 1.0});
        plan.outWidth = side(width * s);
        plan.outHeight = side(height * s);
        break;
    }
    case ResizeMode::Fill:
        plan.outWidth = side(width * std::min(1.0, sx));
        plan.outHeight = side(height * std::min(1.0, sy));
        break;
    }
    return plan;
}

// ---- Orientation tags (EXIF, in a JPEG's APP1 segment) ----

unsigned readUnsigned(const unsigned char* at, int bytes, bool bigEndian) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= unsigned(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}

// The orientation (1 to 8) an "Exif\0\0" segment names, else 1.
int exifOrientation(const unsigned char* data, size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const unsigned char* tiff = data + 6;
    const size_t length = size - 6;
    bool bigEndian = false;
    if (std::memcmp(tiff, "MM", 2) == 0)
        bigEndian = true;
    else if (std::memcmp(tiff, "II", 2) != 0)
        return 1;
    if (readUnsigned(tiff + 2, 2, bigEndian) != 42)
        return 1;
    const size_t directory = readUnsigned(tiff + 4, 4, bigEndian);
    if (directory > length - 2)
        return 1;
    const size_t entries = readUnsigned(tiff + directory, 2, bigEndian);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (entry + 12 > length)
            return 1;
        if (readUnsigned(tiff + entry, 2, bigEndian) == 0x0112 &&
            readUnsigned(tiff + entry + 2, 2, bigEndian) == 3) {
            const unsigned value = readUnsigned(tiff + entry + 8, 2, bigEndian);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// The picture as its orientation tag says it is shown.
Raster turned(const Raster& in, int orientation) {
    if (orientation <= 1 || orientation > 8)
        return in;
    const bool swap = orientation >= 5;
    Raster out;
    out.allocate(swap ? in.height : in.width, swap ? in.width : in.height, in.channels);
    const int w = in.width;
    const int h = in.height;
    for (int y = 0; y < out.height; ++y) {
        unsigned char* target = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            std::memcpy(target + static_cast<size_t>(x) * in.channels,
                        in.row(sy) + static_cast<size_t>(sx) * in.channels, in.channels);
        }
    }
    return out;
}

// ---- JPEG ----

struct JpegFailure {
    jpeg_error_mgr manager; // first: libjpeg knows only this part
    std::jmp_buf jump;
    Reason reason = Reason::Unreadable;
};

struct JpegWatch {
    jpeg_progress_mgr manager; // first
    const Budget* budget = nullptr;
    int maxScans = 0;
};

[[noreturn]] void jpegFail(j_common_ptr info, Reason reason) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    failure->reason = reason;
    std::longjmp(failure->jump, 1);
}

void jpegFailed(j_common_ptr info) {
    jpegFail(info,
             info->err->msg_code == JERR_NO_BACKING_STORE ? Reason::TooLarge : Reason::Unreadable);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

// Called as a progressive picture's scans are taken in: a picture of a great many scans (each
// a pass over the whole picture) or one that takes too long is given up.
void jpegProgress(j_common_ptr info) {
    const auto* watch = reinterpret_cast<const JpegWatch*>(info->progress);
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > watch->maxScans)
        jpegFail(info, Reason::TooLarge);
    if (watch->budget->over())
        jpegFail(info, Reason::TooSlow);
}

class JpegReader {
public:
    JpegReader(std::string_view source, const RenditionLimits& limits, const Budget& budget)
        : source_(source)
        , limits_(limits) {
        info_.err = jpeg_std_error(&failure_.manager);
        failure_.manager.error_exit = jpegFailed;
        failure_.manager.emit_message = jpegMessage;
        watch_.manager.progress_monitor = jpegProgress;
        watch_.budget = &budget;
        watch_.maxScans = limits.maxJpegScans;
        jpeg_create_decompress(&info_);
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    void readHeader() {
        if (setjmp(failure_.jump))
            throw RenditionError(failure_.reason, "The JPEG picture could not be read");
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(source_.data()),
                     static_cast<unsigned long>(source_.size()));
        jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xffff);
        jpeg_read_header(&info_, TRUE);
        if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK)
            jpegFail(reinterpret_cast<j_common_ptr>(&info_), Reason::Unreadable);
        for (jpeg_saved_marker_ptr marker = info_.marker_list; marker; marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 1 && orientation_ == 1)
                orientation_ = exifOrientation(marker->data, marker->data_length);
        }
    }

    int width() const { return int(info_.image_width); }
    int height() const { return int(info_.image_height); }
    int orientation() const { return orientation_; }

    // Decoded at the least of 1/8, 2/8, ... 8/8 of its size that keeps `scale` of its pixels.
    void decode(double scale, Raster& raster) {
        if (setjmp(failure_.jump))
            throw RenditionError(failure_.reason, "The JPEG picture could not be read");
        int eighths = 1;
        while (eighths < 8 && eighths < scale * 8 - 1e-9)
            ++eighths;
        info_.scale_num = eighths;
        info_.scale_denom = 8;
        info_.out_color_space = JCS_RGB;
        info_.mem->max_memory_to_use = limits_.maxJpegMemory;
        info_.progress = &watch_.manager;
        jpeg_start_decompress(&info_);
        raster.allocate(int(info_.output_width), int(info_.output_height), 3);
        while (info_.output_scanline < info_.output_height) {
            JSAMPROW row = raster.row(int(info_.output_scanline));
            jpeg_read_scanlines(&info_, &row, 1);
            if (watch_.budget->over())
                jpegFail(reinterpret_cast<j_common_ptr>(&info_), Reason::TooSlow);
        }
    }

private:
    std::string_view source_;
    const RenditionLimits& limits_;
    jpeg_decompress_struct info_{};
    JpegFailure failure_{};
    JpegWatch watch_{};
    int orientation_ = 1;
};

class JpegWriter {
public:
    JpegWriter() {
        info_.err = jpeg_std_error(&failure_.manager);
        failure_.manager.error_exit = jpegFailed;
        failure_.manager.emit_message = jpegMessage;
        jpeg_create_compress(&info_);
    }
    ~JpegWriter() {
        jpeg_destroy_compress(&info_);
        std::free(buffer_);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    void write(const Raster& raster, int quality, std::string& out) {
        if (setjmp(failure_.jump))
            throw RenditionError(Reason::Unreadable, "The JPEG rendition could not be made");
        jpeg_mem_dest(&info_, &buffer_, &size_);
        info_.image_width = JDIMENSION(raster.width);
        info_.image_height = JDIMENSION(raster.height);
        info_.input_components = 3;
        info_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info_);
        jpeg_set_quality(&info_, quality, TRUE);
        info_.optimize_coding = TRUE;
        jpeg_start_compress(&info_, TRUE);
        while (info_.next_scanline < info_.image_height) {
            JSAMPROW row = const_cast<unsigned char*>(raster.row(int(info_.next_scanline)));
            jpeg_write_scanlines(&info_, &row, 1);
        }
        jpeg_finish_compress(&info_);
        out.assign(reinterpret_cast<const char*>(buffer_), size_);
    }

private:
    jpeg_compress_struct info_{};
    JpegFailure failure_{};
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

// ---- PNG ----

struct PngSource {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "The picture ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

class PngReader {
public:
    PngReader(std::string_view source, const RenditionLimits& limits, const Budget& budget)
        : limits_(limits)
        , budget_(budget) {
        source_.data = reinterpret_cast<const unsigned char*>(source.data());
        source_.size = source.size();
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!png_ || !info_)
            throw std::bad_alloc();
        png_set_read_fn(png_, &source_, pngRead);
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    void readHeader() {
        if (setjmp(png_jmpbuf(png_)))
            throw RenditionError(reason_, "The PNG picture could not be read");
        png_set_user_limits(png_, png_uint_32(limits_.maxSourceSide),
                            png_uint_32(limits_.maxSourceSide));
        // Text and colour profiles are packed too: what they may unpack to is bounded.
        png_set_chunk_malloc_max(png_, 4 * 1024 * 1024);
        png_set_chunk_cache_max(png_, 256);
        png_read_info(png_, info_);
        width_ = int(png_get_image_width(png_, info_));
        height_ = int(png_get_image_height(png_, info_));
    }

    int width() const { return width_; }
    int height() const { return height_; }

    void decode(Raster& raster) {
        if (setjmp(png_jmpbuf(png_)))
            throw RenditionError(reason_, "The PNG picture could not be read");
        const int type = png_get_color_type(png_, info_);
        const bool alpha =
            (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        const int passes = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        const int channels = alpha ? 4 : 3;
        if (png_get_rowbytes(png_, info_) != size_t(width_) * size_t(channels))
            png_error(png_, "Unexpected pixel layout");
        raster.allocate(width_, height_, channels);
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height_; ++y) {
                png_read_row(png_, raster.row(y), nullptr);
                if (budget_.over()) {
                    reason_ = Reason::TooSlow;
                    png_error(png_, "Too slow");
                }
            }
        }
    }

private:
    const RenditionLimits& limits_;
    const Budget& budget_;
    PngSource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    Reason reason_ = Reason::Unreadable;
    int width_ = 0;
    int height_ = 0;
};

void pngWrite(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool written = true;
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        written = false;
    }
    if (!written)
        png_error(png, "Out of memory");
}

void pngFlush(png_structp) {}

class PngWriter {
public:
    PngWriter() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!png_ || !info_)
            throw std::bad_alloc();
    }
    ~PngWriter() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    void write(const Raster& raster, std::string& out) {
        if (setjmp(png_jmpbuf(png_)))
            throw RenditionError(Reason::Unreadable, "The PNG rendition could not be made");
        png_set_write_fn(png_, &out, pngWrite, pngFlush);
        png_set_IHDR(png_, info_, png_uint_32(raster.width), png_uint_32(raster.height), 8,
                     raster.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png_, info_);
        for (int y = 0; y < raster.height; ++y)
            png_write_row(png_, raster.row(y));
        png_write_end(png_, nullptr);
    }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// ---- WebP ----

struct WebpHeader {
    int width = 0;
    int height = 0;
    bool alpha = false;
};

WebpHeader webpHeader(std::string_view source) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(source.data()), source.size(),
                        &features) != VP8_STATUS_OK)
        throw RenditionError(Reason::Unreadable, "The WebP picture could not be read");
    if (features.has_animation)
        throw RenditionError(Reason::NotAPicture, "An animated WebP is not a still picture");
    return {features.width, features.height, features.has_alpha != 0};
}

// Decoded straight to `scale` of its size by the decoder's own scaler.
void decodeWebp(std::string_view source, const WebpHeader& header, double scale, Raster& raster) {
    const int width = std::max(1, int(std::ceil(header.width * scale - 1e-9)));
    const int height = std::max(1, int(std::ceil(header.height * scale - 1e-9)));
    const int channels = header.alpha ? 4 : 3;
    raster.allocate(width, height, channels);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw RenditionError(Reason::Unreadable, "The WebP decoder could not start");
    if (width != header.width || height != header.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    config.output.colorspace = header.alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = raster.pixels.data();
    config.output.u.RGBA.stride = width * channels;
    config.output.u.RGBA.size = raster.pixels.size();
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t*>(source.data()), source.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        throw RenditionError(Reason::Unreadable, "The WebP picture could not be read");
}

std::string encodeWebp(const Raster& raster, int quality) {
    uint8_t* encoded = nullptr;
    const int stride = raster.width * raster.channels;
    const size_t size = raster.channels == 4
                            ? WebPEncodeRGBA(raster.pixels.data(), raster.width, raster.height,
                                             stride, float(quality), &encoded)
                            : WebPEncodeRGB(raster.pixels.data(), raster.width, raster.height,
                                            stride, float(quality), &encoded);
    if (size == 0) {
        WebPFree(encoded);
        throw RenditionError(Reason::Unreadable, "The WebP rendition could not be made");
    }
    std::string out(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    return out;
}

// ---- Resizing: each pixel of the rendition is the average of the area of the picture it
// covers (colours weighted by their opacity). ----

struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tapsFor(double start, double length, int sourceSize, int outSize) {
    std::vector<Taps> taps(static_cast<size_t>(outSize));
    const double step = length / outSize;
    for (int i = 0; i < outSize; ++i) {
        const double from = start + i * step;
        const double to = std::max(from + step, from + 1e-6);
        const int first = std::clamp(int(std::floor(from)), 0, sourceSize - 1);
        const int last = std::clamp(int(std::ceil(to)) - 1, first, sourceSize - 1);
        Taps& tap = taps[size_t(i)];
        tap.first = first;
        double total = 0;
        for (int k = first; k <= last; ++k) {
            const double weight =
                std::max(0.0, std::min<double>(to, k + 1) - std::max<double>(from, k));
            tap.weights.push_back(float(weight));
            total += weight;
        }
        if (total <= 0) {
            tap.weights.assign(1, 1.0f);
            total = 1;
        }
        for (float& weight : tap.weights)
            weight = float(weight / total);
    }
    return taps;
}

// One row of the picture through the columns' taps: colours multiplied by opacity, then opacity.
void filterRow(const unsigned char* row, int channels, const std::vector<Taps>& columns,
               std::vector<float>& line) {
    for (size_t x = 0; x < columns.size(); ++x) {
        float sum[4] = {0, 0, 0, 0};
        const Taps& tap = columns[x];
        for (size_t k = 0; k < tap.weights.size(); ++k) {
            const unsigned char* pixel = row + (size_t(tap.first) + k) * size_t(channels);
            const float weight = tap.weights[k];
            const float opacity = channels == 4 ? weight * pixel[3] : weight;
            sum[0] += opacity * pixel[0];
            sum[1] += opacity * pixel[1];
            sum[2] += opacity * pixel[2];
            if (channels == 4)
                sum[3] += opacity;
        }
        std::copy(sum, sum + channels, line.begin() + std::ptrdiff_t(x) * channels);
    }
}

unsigned char byteOf(float value) {
    return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
}

Raster resampled(const Raster& in, const Plan& plan, const Budget& budget) {
    if (plan.outWidth == in.width && plan.outHeight == in.height && plan.width == in.width &&
        plan.height == in.height)
        return in;
    const auto columns = tapsFor(plan.x, plan.width, in.width, plan.outWidth);
    const auto rows = tapsFor(plan.y, plan.height, in.height, plan.outHeight);
    const int channels = in.channels;
    Raster out;
    out.allocate(plan.outWidth, plan.outHeight, channels);
    std::vector<float> line(size_t(plan.outWidth) * channels);
    std::vector<float> sum(line.size());
    for (int y = 0; y < plan.outHeight; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Taps& tap = rows[size_t(y)];
        for (size_t k = 0; k < tap.weights.size(); ++k) {
            filterRow(in.row(tap.first + int(k)), channels, columns, line);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += tap.weights[k] * line[i];
        }
        unsigned char* target = out.row(y);
        for (int x = 0; x < plan.outWidth; ++x) {
            const float* value = sum.data() + size_t(x) * channels;
            unsigned char* pixel = target + size_t(x) * channels;
            if (channels == 4) {
                const float opacity = value[3];
                for (int c = 0; c < 3; ++c)
                    pixel[c] = opacity > 0 ? byteOf(value[c] / opacity) : 0;
                pixel[3] = byteOf(opacity);
            } else {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = byteOf(value[c]);
            }
        }
        if (budget.over())
            tooSlow();
    }
    return out;
}

// The picture in the part and size the plan names; the plan is in the pixels of a picture of
// `width` by `height`, of which `raster` may be a smaller copy.
Raster fitted(const Raster& raster, Plan plan, int width, int height, const Budget& budget) {
    const double kx = double(raster.width) / width;
    const double ky = double(raster.height) / height;
    plan.x *= kx;
    plan.width *= kx;
    plan.y *= ky;
    plan.height *= ky;
    return resampled(raster, plan, budget);
}

Raster opaque(const Raster& raster) {
    if (raster.channels == 3)
        return raster;
    Raster out;
    out.allocate(raster.width, raster.height, 3);
    for (size_t i = 0, o = 0; i < raster.pixels.size(); i += 4, o += 3) {
        const int opacity = raster.pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            out.pixels[o + size_t(c)] = static_cast<unsigned char>(
                (raster.pixels[i + size_t(c)] * opacity + 255 * (255 - opacity) + 127) / 255);
    }
    return out;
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
    const Budget budget{Clock::now() + limits.timeLimit};
    const auto kind = pictureKind(source);
    if (!kind)
        throw RenditionError(Reason::NotAPicture, "The object is not a PNG, JPEG or WebP picture");

    Raster picture;
    switch (*kind) {
    case ImageKind::Jpeg: {
        JpegReader reader(source, limits, budget);
        reader.readHeader();
        checkSize(reader.width(), reader.height(), limits);
        const bool sideways = reader.orientation() >= 5;
        const int width = sideways ? reader.height() : reader.width();
        const int height = sideways ? reader.width() : reader.height();
        const Plan plan = planFor(width, height, transform);
        Raster decoded;
        reader.decode(plan.scale(), decoded);
        picture = fitted(turned(decoded, reader.orientation()), plan, width, height, budget);
        break;
    }
    case ImageKind::Png: {
        PngReader reader(source, limits, budget);
        reader.readHeader();
        checkSize(reader.width(), reader.height(), limits);
        const Plan plan = planFor(reader.width(), reader.height(), transform);
        Raster decoded;
        reader.decode(decoded);
        picture = fitted(decoded, plan, reader.width(), reader.height(), budget);
        break;
    }
    case ImageKind::Webp: {
        const WebpHeader header = webpHeader(source);
        checkSize(header.width, header.height, limits);
        const Plan plan = planFor(header.width, header.height, transform);
        Raster decoded;
        decodeWebp(source, header, plan.scale(), decoded);
        picture = fitted(decoded, plan, header.width, header.height, budget);
        break;
    }
    }
    if (budget.over())
        tooSlow();

    const ImageKind format = webpAccepted && !transform.originFormat ? ImageKind::Webp : *kind;
    Rendition rendition;
    rendition.width = picture.width;
    rendition.height = picture.height;
    switch (format) {
    case ImageKind::Jpeg:
        JpegWriter().write(opaque(picture), transform.quality, rendition.bytes);
        rendition.contentType = "image/jpeg";
        break;
    case ImageKind::Png:
        PngWriter().write(picture, rendition.bytes);
        rendition.contentType = "image/png";
        break;
    case ImageKind::Webp:
        rendition.bytes = encodeWebp(picture, transform.quality);
        rendition.contentType = "image/webp";
        break;
    }
    return rendition;
}

} // namespace velmora::gateway
