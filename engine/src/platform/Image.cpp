#include "eng/platform/Image.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/Container.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Scramble.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <jpeglib.h>
#include <optional>
#include <png.h>
#include <utility>

namespace eng {

namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    Image::Format format = Image::Format::Unknown;
    std::vector<std::uint8_t> rgba;
};

// A few kilobytes can declare a picture of gigabytes, so each decoder reads the size from
// the header the way it will decode it and checks it before it allocates anything.
bool withinLimits(std::uint32_t w, std::uint32_t h, const ImageLimits& limits) {
    if (w > limits.maxSide || h > limits.maxSide ||
        static_cast<std::uint64_t>(w) * h > limits.maxPixels) {
        log("image of %ux%u pixels is larger than the engine draws; not decoded", w, h);
        return false;
    }
    return w > 0 && h > 0;
}

// --- PNG -----------------------------------------------------------------------------------

struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// libpng asks for exact byte counts. Data that ends early is an error: a short read that
// returned nothing once left libpng re-reading a cut chunk for ever.
void readPng(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > in->size - in->at) {
        png_error(png, "data ends early");
    }
    std::memcpy(out, in->data + in->at, count);
    in->at += count;
}

// The caller logs one line for a picture that fails; libpng's own messages stay quiet.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Whatever must survive a longjmp out of libpng lives here, outside the setjmp frame.
struct PngJob {
    PngInput input;
    const ImageLimits& limits;
    Decoded& out;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool decodePngInto(PngJob& job) {
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (job.png == nullptr) {
        return false;
    }
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr || setjmp(png_jmpbuf(job.png)) != 0) {
        return false;
    }
    png_set_read_fn(job.png, &job.input, readPng);
    png_read_info(job.png, job.info);
    const png_uint_32 w = png_get_image_width(job.png, job.info);
    const png_uint_32 h = png_get_image_height(job.png, job.info);
    if (!withinLimits(w, h, job.limits)) {
        return false;
    }
    // Every kind of PNG to 8-bit RGBA, the transparency chunk becoming alpha.
    const png_byte type = png_get_color_type(job.png, job.info);
    png_set_strip_16(job.png);
    png_set_packing(job.png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(job.png);
    }
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(job.png);
        png_set_gray_to_rgb(job.png);
    }
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(job.png);
    }
    png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (png_get_rowbytes(job.png, job.info) != rowBytes) {
        return false;
    }
    job.out.rgba.resize(rowBytes * h);
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) {
        job.rows[y] = job.out.rgba.data() + rowBytes * y;
    }
    png_read_image(job.png, job.rows.data());
    png_read_end(job.png, nullptr);
    job.out.width = static_cast<int>(w);
    job.out.height = static_cast<int>(h);
    return true;
}

std::optional<Decoded> decodePng(const std::uint8_t* data, std::size_t size,
                                 const ImageLimits& limits) {
    Decoded out;
    PngJob job{{data, size, 0}, limits, out, {}};
    const bool ok = decodePngInto(job);
    png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr);
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

// --- JPEG ----------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpegMessage(j_common_ptr) {}

// Each scan of a progressive JPEG is a pass over the whole picture: a few kilobytes of scans
// could keep the decoder busy for minutes. Real pictures have about ten; 500 is the limit
// libjpeg-turbo suggests.
constexpr int kMaxJpegScans = 500;

void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
        info->err->error_exit(info);
    }
}

struct JpegJob {
    jpeg_decompress_struct info{};
    JpegError error{};
    jpeg_progress_mgr progress{};
    bool created = false;
    const ImageLimits& limits;
    Decoded& out;
    std::vector<std::uint8_t> cmykRow;
};

bool decodeJpegInto(JpegJob& job, const std::uint8_t* data, std::size_t size) {
    job.info.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = jpegErrorExit;
    job.error.manager.output_message = jpegMessage;
    if (setjmp(job.error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&job.info);
    job.created = true;
    job.progress.progress_monitor = jpegProgress;
    job.info.progress = &job.progress;
    // The memory source ends data that stops early with an end marker: bounded, like a file.
    jpeg_mem_src(&job.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job.info, TRUE);
    const std::uint32_t w = job.info.image_width;
    const std::uint32_t h = job.info.image_height;
    if (!withinLimits(w, h, job.limits)) {
        return false;
    }
    const bool cmyk = job.info.num_components == 4;
    job.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&job.info);
    if (job.info.output_width != w || job.info.output_height != h) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    job.out.rgba.resize(rowBytes * h);
    job.cmykRow.resize(cmyk ? rowBytes : 0);
    while (job.info.output_scanline < h) {
        std::uint8_t* row = job.out.rgba.data() + rowBytes * job.info.output_scanline;
        JSAMPROW target = cmyk ? job.cmykRow.data() : row;
        jpeg_read_scanlines(&job.info, &target, 1);
        if (cmyk) {
            // Adobe's CMYK JPEGs store the inks inverted: channel times K is the colour.
            for (std::size_t x = 0; x < rowBytes; x += 4) {
                const unsigned k = job.cmykRow[x + 3];
                for (std::size_t c = 0; c < 3; ++c) {
                    row[x + c] = static_cast<std::uint8_t>(job.cmykRow[x + c] * k / 255);
                }
                row[x + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&job.info);
    job.out.width = static_cast<int>(w);
    job.out.height = static_cast<int>(h);
    return true;
}

std::optional<Decoded> decodeJpeg(const std::uint8_t* data, std::size_t size,
                                  const ImageLimits& limits) {
    Decoded out;
    JpegJob job{.limits = limits, .out = out, .cmykRow = {}};
    const bool ok = decodeJpegInto(job, data, size);
    if (job.created) {
        jpeg_destroy_decompress(&job.info);
    }
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

bool looksLikePng(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::equal(kSignature, kSignature + 8, data);
}

bool looksLikeJpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Shared by the file and data paths: unwraps gzip or the engine's container, then decodes
// in the given format (or, for Unknown, the one the content shows) into top-down RGBA rows.
std::optional<Decoded> decodeBytes(const std::uint8_t* data, std::size_t size, Image::Format how,
                                   const ImageLimits& limits) {
    std::optional<std::vector<std::uint8_t>> inflated;
    if (container::isContainer(data, size) || container::isGzip(data, size)) {
        inflated = container::inflate(data, size);
        if (!inflated) {
            return std::nullopt;
        }
        data = inflated->data();
        size = inflated->size();
    }
    if (data == nullptr || size == 0) {
        return std::nullopt;
    }
    if (how == Image::Format::Unknown) {
        if (looksLikePng(data, size)) {
            how = Image::Format::Png;
        } else if (looksLikeJpeg(data, size)) {
            how = Image::Format::Jpeg;
        }
    }
    std::optional<Decoded> decoded;
    if (how == Image::Format::Png) {
        decoded = decodePng(data, size, limits);
    } else if (how == Image::Format::Jpeg) {
        decoded = decodeJpeg(data, size, limits);
    }
    if (decoded) {
        decoded->format = how;
    }
    return decoded;
}

} // namespace

bool Image::decode(const std::uint8_t* data, std::size_t size, Format forced,
                   const ImageLimits& limits) {
    auto decoded = decodeBytes(data, size, forced, limits);
    if (!decoded) {
        return false;
    }
    width_ = decoded->width;
    height_ = decoded->height;
    format_ = decoded->format;
    rgba_ = std::move(decoded->rgba);
    return true;
}

bool Image::initWithImageFile(const std::string& name, const ImageLimits& limits) {
    const FileUtils& files = FileUtils::instance();
    const auto data = files.getDataFromFile(name);
    if (data.empty()) {
        return false;
    }
    Format forced = Format::Unknown;
    switch (scramble::kindOf(files.fullPathForFilename(name))) {
    case scramble::Kind::Png:
        forced = Format::Png;
        break;
    case scramble::Kind::Jpeg:
        forced = Format::Jpeg;
        break;
    case scramble::Kind::None:
        break;
    }
    if (!decode(data.data(), data.size(), forced, limits)) {
        log("cannot decode image %s", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const std::uint8_t* data, std::size_t size,
                              const ImageLimits& limits) {
    return decode(data, size, Format::Unknown, limits);
}

} // namespace eng
