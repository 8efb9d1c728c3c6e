/*
 * Tests how Image turns file or memory bytes into RGBA pixels, and which input it refuses. The
 * ImageLoader fixture has SDL_image write one PNG and one JPEG into a temporary directory, keeps
 * their bytes, and points the FileUtils singleton there. Tests wrap, damage or rebuild those bytes
 * with the helpers, write them through store, which scrambles by file ending, and load them by
 * name; others hand memory straight to initWithImageData. Outcomes are judged by return value,
 * pixels and the log lines that LineCapture collects.
 */
#include "TestSupport.hpp"
#include "eng/base/Log.hpp"
#include "eng/platform/Container.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Image.hpp"
#include "eng/platform/Scramble.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>
#include <zlib.h>

using eng::Image;
using testsupport::LineCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

constexpr int kW = 4;
constexpr int kH = 3;

// RGBA of the PNG fixture's pixel (x, y): every pixel differs, alpha included.
std::array<std::uint8_t, 4> pngPixel(int x, int y) {
    // The casts lose nothing: the lowest alpha is 255 - 30 - 80 = 145, at (3, 2), and the highest
    // red is 3 * 60 = 180. No pixel is fully transparent, so its colour still matters.
    return {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 80), 200,
            static_cast<std::uint8_t>(255 - x * 10 - y * 40)};
}

// ABGR8888 names a packed 32-bit value, so on a little-endian machine its bytes lie in memory as
// R, G, B, A, the order setPixel copies them in. The caller frees the surface.
SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
}

void setPixel(SDL_Surface* s, int x, int y, std::array<std::uint8_t, 4> rgba) {
    // Rows are stepped by pitch, which is in bytes and may include padding, not by width times 4.
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    std::copy(rgba.begin(), rgba.end(), p);
}

// Small real files written by SDL_image itself.
class ImageLoader : public testing::Test {
protected:
    // A failed ASSERT here leaves SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    void SetUp() override {
        files.setSearchPaths({dir.path()});
        SDL_Surface* png = newSurface(kW, kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                setPixel(png, x, y, pngPixel(x, y));
            }
        }
        ASSERT_EQ(IMG_SavePNG(png, (dir / "fixture.png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(png);
        // Top half red, bottom half blue: survives JPEG's loss and shows row order.
        SDL_Surface* jpg = newSurface(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                setPixel(jpg, x, y,
                         y < 8 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                               : std::array<std::uint8_t, 4>{0, 0, 255, 255});
            }
        }
        ASSERT_EQ(IMG_SaveJPG(jpg, (dir / "fixture.jpg").c_str(), 95), 0) << IMG_GetError();
        SDL_FreeSurface(jpg);
        pngBytes = readFile(dir / "fixture.png");
        jpgBytes = readFile(dir / "fixture.jpg");
    }
    // FileUtils is one instance shared by the whole process, so without this the next test would
    // start with a search path into this test's directory.
    void TearDown() override { files.setSearchPaths({}); }

    // Takes the bytes by value because scramble works in place: pngBytes and jpgBytes stay as they
    // were and can be stored again under other names.
    void store(const std::string& name, std::vector<std::uint8_t> bytes) {
        if (eng::scramble::kindOf(name) != eng::scramble::Kind::None) {
            eng::scramble::scramble(bytes.data(), bytes.size());
        }
        writeFile(dir / name, bytes);
    }

    // An ASSERT that fails returns from this helper alone, not from the calling test. The size
    // checks come first so that the indexing below stays inside the buffer.
    static void expectPngPixels(const Image& img) {
        ASSERT_EQ(img.width(), kW);
        ASSERT_EQ(img.height(), kH);
        ASSERT_EQ(img.rgba().size(), static_cast<std::size_t>(kW * kH * 4));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const auto want = pngPixel(x, y);
                // Rows are tightly packed here: pixel (3, 2) starts at (2 * 4 + 3) * 4 = 44, the
                // last four of the 48 bytes.
                const int at = (y * kW + x) * 4;
                const auto* got = &img.rgba()[static_cast<std::size_t>(at)];
                EXPECT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), want)
                    << "pixel " << x << "," << y;
            }
        }
    }

    static void expectJpegHalves(const Image& img) {
        ASSERT_EQ(img.width(), 16);
        ASSERT_EQ(img.height(), 16);
        // The bounds are loose because JPEG does not give back exact colours; only a swapped
        // channel or flipped rows should cross them.
        const auto& px = img.rgba();
        EXPECT_GT(px[0], 200); // top-left red
        EXPECT_LT(px[2], 60);
        // First pixel of the last row: 15 rows of 16 pixels of 4 bytes make offset 960.
        const std::size_t bottom = static_cast<std::size_t>(15 * 16 * 4);
        EXPECT_LT(px[bottom], 60); // bottom-left blue
        EXPECT_GT(px[bottom + 2], 200);
        // JPEG has no alpha, so the decoder must fill in opaque.
        EXPECT_EQ(px[bottom + 3], 255);
    }

    TempDir dir;
    eng::FileUtils& files = eng::FileUtils::instance();
    std::vector<std::uint8_t> pngBytes;
    std::vector<std::uint8_t> jpgBytes;
};

std::vector<std::uint8_t> gzipped(const std::vector<std::uint8_t>& in) {
    z_stream zs{};
    // Window bits of 15 plus 16 ask zlib for a gzip header and trailer instead of its own zlib
    // wrapping.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer must hold the whole result, since deflate is called just once, with Z_FINISH. The
    // unused tail is cut off afterwards by total_out.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The container written out by hand, byte for byte as documented.
std::vector<std::uint8_t> containerOf(const std::vector<std::uint8_t>& in,
                                      std::uint32_t declaredSize) {
    // compress reads n as the room available and overwrites it with the length written, hence the
    // resize after it.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    std::vector<std::uint8_t> z(n);
    compress(z.data(), &n, in.data(), static_cast<uLong>(in.size()));
    z.resize(n);
    std::vector<std::uint8_t> out = {'L', 'M', 'B', 'Z', 1, 0, 0, 0};
    // The size goes out lowest byte first, so 8 becomes 8, 0, 0, 0. It is a parameter of its own
    // so that a test can declare a size the data does not have.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(declaredSize >> shift));
    }
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

} // namespace

TEST_F(ImageLoader, ScrambledPngAndJpegDecodeInTheirEndingsFormat) {
    store("pic.rekba", pngBytes);
    store("pic.rkjpg", jpgBytes);
    Image png;
    ASSERT_TRUE(png.initWithImageFile("pic.rekba"));
    EXPECT_EQ(png.fileType(), Image::Format::Png);
    expectPngPixels(png);
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile("pic.rkjpg"));
    EXPECT_EQ(jpg.fileType(), Image::Format::Jpeg);
    expectJpegHalves(jpg);
}

// Under a scrambled ending the ending alone fixes the format, so a valid picture of the other kind
// is refused rather than detected.
TEST_F(ImageLoader, ContentOfTheOtherFormatUnderAScrambledEndingFails) {
    store("jpeg-inside.rekba", jpgBytes);
    store("png-inside.rkjpg", pngBytes);
    LineCapture log;
    Image a;
    Image b;
    EXPECT_FALSE(a.initWithImageFile("jpeg-inside.rekba"));
    EXPECT_FALSE(b.initWithImageFile("png-inside.rkjpg"));
    EXPECT_EQ(log.count("cannot decode image jpeg-inside.rekba"), 1u);
    EXPECT_EQ(log.count("cannot decode image png-inside.rkjpg"), 1u);
}

TEST_F(ImageLoader, OtherEndingsDetectTheFormatFromContent) {
    store("really-a-jpeg.png", jpgBytes);
    store("noext", pngBytes);
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile("really-a-jpeg.png"));
    EXPECT_EQ(jpg.fileType(), Image::Format::Jpeg);
    Image png;
    ASSERT_TRUE(png.initWithImageFile("noext"));
    EXPECT_EQ(png.fileType(), Image::Format::Png);
    expectPngPixels(png);
    // A scrambled file under a plain name stays scrambled and is no picture.
    store("scrambled.png", pngBytes);
    // store leaves bytes as they are when kindOf gives None for the name, so the scrambling is
    // done by hand here.
    auto raw = readFile(dir / "scrambled.png");
    eng::scramble::scramble(raw.data(), raw.size());
    writeFile(dir / "scrambled.png", raw);
    LineCapture log;
    Image bad;
    EXPECT_FALSE(bad.initWithImageFile("scrambled.png"));
}

TEST_F(ImageLoader, GzipAndContainerAreInflatedFirst) {
    store("gz.png", gzipped(pngBytes));
    store("box.png", containerOf(pngBytes, static_cast<std::uint32_t>(pngBytes.size())));
    // Here two layers apply: store scrambles the finished container, so loading has to unscramble
    // before it can recognise and inflate it.
    store("box.rekba", containerOf(pngBytes, static_cast<std::uint32_t>(pngBytes.size())));
    store("gz.rkjpg", gzipped(jpgBytes));
    for (const char* name : {"gz.png", "box.png", "box.rekba"}) {
        Image img;
        ASSERT_TRUE(img.initWithImageFile(name)) << name;
        EXPECT_EQ(img.fileType(), Image::Format::Png) << name;
        expectPngPixels(img);
    }
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile("gz.rkjpg"));
    expectJpegHalves(jpg);
    // The packer used by asset tools writes the same container.
    const auto packed = eng::container::pack(pngBytes.data(), pngBytes.size());
    // This checks the round trip through pack and inflate, not that pack's bytes equal those of
    // containerOf.
    EXPECT_EQ(eng::container::inflate(packed.data(), packed.size()), pngBytes);
}

TEST_F(ImageLoader, DamagedWrappingsAndGarbageFailCleanly) {
    auto truncated = gzipped(pngBytes);
    // Half the stream is gone, and with it the gzip trailer that holds the checksum and length.
    truncated.resize(truncated.size() / 2);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"short-size.png", containerOf(pngBytes, static_cast<std::uint32_t>(pngBytes.size() - 1))},
        {"huge-size.png", containerOf(pngBytes, 0xffffffffu)},
        {"truncated-gz.png", truncated},
        {"header-only.png", {'L', 'M', 'B', 'Z', 1, 0, 0, 0, 8, 0, 0, 0}},
        {"garbage.png", {1, 2, 3, 4, 5}},
    };
    // One capture spans the whole loop, so each case needs its own file name for the count of 1 to
    // hold.
    LineCapture log;
    for (const auto& c : cases) {
        store(c.name, c.bytes);
        Image img;
        EXPECT_FALSE(img.initWithImageFile(c.name)) << c.name;
        EXPECT_EQ(log.count(std::string("cannot decode image ") + c.name), 1u) << c.name;
    }
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("missing.rekba"));
}

// The asynchronous texture load hands over bytes, which are always detected.
TEST_F(ImageLoader, DataDecodeDetectsFromContent) {
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageData(jpgBytes.data(), jpgBytes.size()));
    EXPECT_EQ(jpg.fileType(), Image::Format::Jpeg);
    const auto gz = gzipped(pngBytes);
    Image png;
    ASSERT_TRUE(png.initWithImageData(gz.data(), gz.size()));
    expectPngPixels(png);
    Image none;
    // Empty input with a null pointer is a plain failure, not a crash.
    EXPECT_FALSE(none.initWithImageData(nullptr, 0));
}

namespace {

// Builds a PNG chunk: length, four-letter type, data, checksum. The numbers are written highest
// byte first. An empty chunk such as IEND therefore takes 12 bytes.
std::vector<std::uint8_t> pngChunk(const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    // The length counts the data alone, while the checksum below covers type and data but not the
    // length.
    be32(static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) { // zlib takes a null buffer as "start a new sum"
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    }
    be32(static_cast<std::uint32_t>(crc));
    return out;
}

// A 2 x 1 palette picture: opaque red, then half-transparent green (the tRNS chunk).
std::vector<std::uint8_t> palettePng() {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto add = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const auto chunk = pngChunk(type, data);
        png.insert(png.end(), chunk.begin(), chunk.end());
    };
    // Width 2, height 1, 8 bits per index, colour type 3 for a palette; PLTE and tRNS must come
    // before IDAT for the indices to have colours and alpha.
    add("IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    add("PLTE", {255, 0, 0, 0, 255, 0});
    add("tRNS", {255, 128});
    const std::vector<std::uint8_t> row = {0, 0, 1}; // filter byte, then two palette indices
    uLongf n = compressBound(static_cast<uLong>(row.size()));
    std::vector<std::uint8_t> z(n);
    compress(z.data(), &n, row.data(), static_cast<uLong>(row.size()));
    z.resize(n);
    add("IDAT", z);
    add("IEND", {});
    return png;
}

} // namespace

// A small file that declares an enormous picture (an icon from the network, say) is refused
// from its header, before the decoder allocates for it. Markers without parameters (TEM,
// RST0..7) before the frame header must not hide the size.
TEST_F(ImageLoader, APictureDeclaringAHugeSizeIsRefusedBeforeDecoding) {
    // The fixture with its header saying 60000 x 60000 (checksum and all).
    std::vector<std::uint8_t> png = pngBytes;
    // The 13 bytes of IHDR data follow the 8-byte signature and the chunk's length and type, so
    // they are bytes 16 to 28.
    std::vector<std::uint8_t> header(png.begin() + 16, png.begin() + 29);
    for (std::size_t i : {0, 4}) {
        // 0xEA60 is 60000. Width starts at 0 and height at 4, and their upper two bytes are
        // already zero because the fixture is only 4 x 3.
        header[i + 2] = 0xEA;
        header[i + 3] = 0x60;
    }
    const auto ihdr = pngChunk("IHDR", header);
    // The rebuilt chunk is again 25 bytes long, so it overwrites the old one exactly and the rest
    // of the file stays in place.
    std::copy(ihdr.begin(), ihdr.end(), png.begin() + 8);
    // The fixture's frame header with both sides set to `side`, after `prefix` (markers put
    // straight after SOI).
    const auto hugeJpeg = [&](std::uint16_t side, std::vector<std::uint8_t> prefix) {
        std::vector<std::uint8_t> jpg = jpgBytes;
        // Walks the segments after SOI. Each is a two-byte marker and a length that counts itself,
        // so one with length 16 moves `at` on by 18.
        for (std::size_t at = 2; at + 9 < jpg.size();) {
            const std::uint8_t marker = jpg[at + 1];
            if (marker >= 0xC0 && marker <= 0xC2) {
                // In the frame header, marker, length and precision fill five bytes; height
                // follows at 5 and width at 7.
                for (std::size_t i : {at + 5, at + 7}) {
                    jpg[i] = static_cast<std::uint8_t>(side >> 8);
                    jpg[i + 1] = static_cast<std::uint8_t>(side);
                }
                break;
            }
            at += 2 + static_cast<std::size_t>((jpg[at + 2] << 8) | jpg[at + 3]);
        }
        // The prefix goes in last, because its markers carry no length and the walk above would
        // misread them.
        jpg.insert(jpg.begin() + 2, prefix.begin(), prefix.end());
        return jpg;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* line;
    } cases[] = {
        {"png", png, "image of 60000x60000 pixels is larger than the engine draws; not decoded"},
        {"jpeg", hugeJpeg(60000, {}),
         "image of 60000x60000 pixels is larger than the engine draws; not decoded"},
        {"jpeg, parameterless markers first", hugeJpeg(16000, {0xFF, 0x01, 0xFF, 0xD0, 0xFF, 0xD7}),
         "image of 16000x16000 pixels is larger than the engine draws; not decoded"},
    };
    for (const auto& c : cases) {
        LineCapture log;
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes.data(), c.bytes.size())) << c.what;
        // Comparing the full list shows that the size message is the one line logged, with no
        // decoder message beside it.
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line})) << c.what;
    }
    Image fine;
    EXPECT_TRUE(fine.initWithImageData(jpgBytes.data(), jpgBytes.size()));
}

// Data that stops early (a broken download, a cut file) fails at once, wherever it stops: a
// palette picture cut inside its transparency chunk once made decoding read on for ever.
TEST_F(ImageLoader, APictureCutShortFailsAtOnceWhereverItStops) {
    const auto whole = palettePng();
    Image img;
    ASSERT_TRUE(img.initWithImageData(whole.data(), whole.size()));
    EXPECT_EQ(img.rgba(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
    // 56 bytes: the transparency chunk's length and type, then nothing.
    for (const std::size_t length : {std::size_t{56}, std::size_t{58}, std::size_t{60},
                                     std::size_t{75}, whole.size() - 12, whole.size() - 1}) {
        // IHDR ends at byte 33, PLTE at 51 and tRNS at 65. So 56 and 58 stop within the tRNS type,
        // 60 after the first of its two alpha values, 75 two bytes into the IDAT data; the last
        // two lack the whole IEND chunk or just its final checksum byte.
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(length));
        // The same cut goes through both ways in: format detected from content, and format fixed
        // by the ending.
        store("cut.png", cut);
        store("cut.rekba", cut);
        LineCapture log;
        for (const char* name : {"cut.png", "cut.rekba"}) {
            Image bad;
            EXPECT_FALSE(bad.initWithImageFile(name)) << name << " cut to " << length;
        }
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"cannot decode image cut.png",
                                                         "cannot decode image cut.rekba"}))
            << "cut to " << length;
    }
}

namespace {

// A 16 x 16 grey progressive JPEG whose scan script sends each AC coefficient on its own,
// bit by bit: 1 + 63 x 11 = 694 scans, each a pass over the picture. (`simple` gives the
// usual ten-scan script instead.)
std::vector<std::uint8_t> progressiveJpeg(bool simple) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer, libjpeg allocates the output itself and sets out and outSize when
    // compression finishes. Destroying the compressor does not release it, hence the free below.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // libjpeg keeps a pointer to the script rather than a copy, so the vector must outlive
    // jpeg_finish_compress.
    std::vector<jpeg_scan_info> script;
    if (simple) {
        jpeg_simple_progression(&info);
    } else {
        script.push_back({1, {0}, 0, 0, 0, 0});
        for (int k = 1; k < 64; ++k) {
            // Sends coefficient k without its low 10 bits; the ten refinements below then add one
            // bit each, from 10 to 9 down to 1 to 0. Every pass must start at the bit position
            // where the previous one ended.
            script.push_back({1, {0}, k, k, 0, 10});
            for (int al = 9; al >= 0; --al) {
                script.push_back({1, {0}, k, k, al + 1, al});
            }
        }
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(16);
    for (int y = 0; y < 16; ++y) {
        std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(y * 16));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Copied only after jpeg_finish_compress, which flushes the data and sets the final size.
    std::vector<std::uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

} // namespace

// Each scan of a progressive JPEG is a pass over the whole picture, so a few kilobytes of
// scans could keep the decoder busy for minutes; real pictures have about ten.
TEST_F(ImageLoader, AProgressiveJpegWithHundredsOfScansIsRefused) {
    // An ordinary progressive file must still load, which shows that the refusal below is about
    // the number of scans and not the progressive format.
    const auto usual = progressiveJpeg(true);
    Image fine;
    ASSERT_TRUE(fine.initWithImageData(usual.data(), usual.size()));
    EXPECT_EQ(fine.width(), 16);
    store("scans.rkjpg", progressiveJpeg(false));
    LineCapture log;
    Image img;
    EXPECT_FALSE(img.initWithImageFile("scans.rkjpg"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"cannot decode image scans.rkjpg"}));
}
