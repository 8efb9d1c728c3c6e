/*
 * Checks that eng::Image turns stored files and raw bytes into RGBA pixels, or refuses them with a
 * log line. The fixture writes one PNG and one JPEG with SDL_image and keeps their bytes; tests
 * then wrap, scramble, damage or patch those bytes, store them under a chosen name and load them
 * again. For a file, loading goes through unscrambling by name, inflating of gzip or the
 * container, and decoding. A scrambled ending fixes the expected format, while other names and raw
 * bytes leave it to the content. Pixels are compared exactly for PNG and by threshold for JPEG.
 */
#include "TestSupport.hpp"
#include "eng/Container.hpp"
#include "eng/FileUtils.hpp"
#include "eng/Image.hpp"
#include "eng/Log.hpp"
#include "eng/Scramble.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

using eng::Image;
using testsupport::LineCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Width and height differ so that swapping them would show.
constexpr int kW = 4;
constexpr int kH = 3;

// RGBA of the PNG fixture's pixel (x, y): every pixel differs, alpha included.
std::array<std::uint8_t, 4> pngPixel(int x, int y) {
    // The values stay within a byte for the 4 by 3 picture: pixel (3, 2) is 180, 160, 200, 145.
    // Alpha never drops below 145, so no pixel is fully transparent.
    return {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 80), 200,
            static_cast<std::uint8_t>(255 - x * 10 - y * 40)};
}

SDL_Surface* newSurface(int w, int h) {
    // On a little-endian machine this format lays the bytes out as R, G, B, A, the order in which
    // setPixel copies them.
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
}

void setPixel(SDL_Surface* s, int x, int y, std::array<std::uint8_t, 4> rgba) {
    // Rows are pitch bytes apart, which may be more than w * 4 because of padding.
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    std::copy(rgba.begin(), rgba.end(), p);
}

// Small real files written by SDL_image itself.
class ImageLoader : public testing::Test {
protected:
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
    void TearDown() override { files.setSearchPaths({}); }

    // Takes plain bytes and scrambles them just when the name has one of the two endings, so the
    // loader's unscrambling brings back what the test passed in.
    void store(const std::string& name, std::vector<std::uint8_t> bytes) {
        if (eng::scramble::kindOf(name) != eng::scramble::Kind::None) {
            eng::scramble::scramble(bytes.data(), bytes.size());
        }
        writeFile(dir / name, bytes);
    }

    static void expectPngPixels(const Image& img) {
        ASSERT_EQ(img.width(), kW);
        ASSERT_EQ(img.height(), kH);
        // Checked before the loop because the indexing below relies on it. ASSERT leaves just this
        // helper, not the calling test.
        ASSERT_EQ(img.rgba().size(), static_cast<std::size_t>(kW * kH * 4));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const auto want = pngPixel(x, y);
                // Rows are packed without padding: pixel (3, 2) starts at (2 * 4 + 3) * 4 = 44 of
                // 48 bytes.
                const auto* got = &img.rgba()[static_cast<std::size_t>((y * kW + x) * 4)];
                EXPECT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), want)
                    << "pixel " << x << "," << y;
            }
        }
    }

    static void expectJpegHalves(const Image& img) {
        ASSERT_EQ(img.width(), 16);
        ASSERT_EQ(img.height(), 16);
        const auto& px = img.rgba();
        // JPEG is lossy, so colours are tested against wide margins, in the first and last rows,
        // far from the red and blue border. Alpha is exact, as JPEG stores none and the loader has
        // to fill in 255.
        EXPECT_GT(px[0], 200); // top-left red
        EXPECT_LT(px[2], 60);
        // Start of the last row: 15 rows of 16 pixels at 4 bytes, so byte 960.
        const std::size_t bottom = static_cast<std::size_t>(15 * 16 * 4);
        EXPECT_LT(px[bottom], 60); // bottom-left blue
        EXPECT_GT(px[bottom + 2], 200);
        EXPECT_EQ(px[bottom + 3], 255);
    }

    TempDir dir;
    eng::FileUtils& files = eng::FileUtils::instance();
    std::vector<std::uint8_t> pngBytes;
    std::vector<std::uint8_t> jpgBytes;
};

std::vector<std::uint8_t> gzipped(const std::vector<std::uint8_t>& in) {
    z_stream zs{};
    // Window bits 15 plus 16 ask zlib for a gzip header and trailer instead of the zlib ones.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // The output has at least deflateBound bytes, so one call with Z_FINISH completes the stream.
    // total_out is then read before deflateEnd releases the state.
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The container written out by hand, byte for byte as documented.
std::vector<std::uint8_t> containerOf(const std::vector<std::uint8_t>& in,
                                      std::uint32_t declaredSize) {
    // n goes in as the buffer's capacity and comes back from compress as the length used, hence
    // the resize.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    std::vector<std::uint8_t> z(n);
    compress(z.data(), &n, in.data(), static_cast<uLong>(in.size()));
    z.resize(n);
    std::vector<std::uint8_t> out = {'L', 'M', 'B', 'Z', 1, 0, 0, 0};
    // Lowest byte first: 258 is stored as 2, 1, 0, 0. The size is a parameter, separate from
    // in.size(), so tests can declare a wrong one. The zlib stream follows at byte 12.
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

// The ending decides the decoder here; there is no fallback to detection, although both contents
// are valid pictures.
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
    // store leaves bytes under a ".png" name plain, so the scrambling is done by hand and the file
    // written again.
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
    // Under this name store scrambles the finished container, so the loader must unscramble before
    // it can recognise the container and inflate it.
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
    EXPECT_EQ(eng::container::inflate(packed.data(), packed.size()), pngBytes);
}

TEST_F(ImageLoader, DamagedWrappingsAndGarbageFailCleanly) {
    auto truncated = gzipped(pngBytes);
    truncated.resize(truncated.size() / 2);
    // In turn: a declared size one byte too small, one of almost 4 GiB, a gzip stream cut in half,
    // a container that promises 8 bytes but has no stream, and bytes of no known format. Each must
    // fail with a single line naming the file.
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
    // No data at all is a plain failure; the pointer may be null when the length is 0.
    EXPECT_FALSE(none.initWithImageData(nullptr, 0));
}

// A small file that declares an enormous picture (an icon from the network, say) is refused
// from its header, before the decoder allocates for it.
TEST_F(ImageLoader, APictureDeclaringAHugeSizeIsRefusedBeforeDecoding) {
    std::vector<std::uint8_t> png = pngBytes;
    // A PNG has its width at bytes 16 to 19 and its height at 20 to 23, highest byte first, so 0,
    // 0, 0xEA, 0x60 reads as 60000. The header's checksum is left as it was, so a decoder could
    // reject the file for that instead; the exact log line expected below tells the two apart.
    for (int i = 16; i < 24; i += 4) { // width, then height: 60000 each
        png[static_cast<std::size_t>(i) + 2] = 0xEA;
        png[static_cast<std::size_t>(i) + 3] = 0x60;
        png[static_cast<std::size_t>(i)] = 0;
        png[static_cast<std::size_t>(i) + 1] = 0;
    }
    std::vector<std::uint8_t> jpg = jpgBytes;
    // Walks the JPEG segments from byte 2, after the start marker. Each has two marker bytes and a
    // two-byte length that counts itself, so a segment at 2 with length 16 puts the next at 20.
    // Markers C0 to C2 start a frame header, whose height lies 5 bytes in.
    for (std::size_t at = 2; at + 9 < jpg.size();) {
        const std::uint8_t marker = jpg[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpg[at + 5] = 0xEA; // height 60000
            jpg[at + 6] = 0x60;
            break;
        }
        at += 2 + static_cast<std::size_t>((jpg[at + 2] << 8) | jpg[at + 3]);
    }
    std::vector<std::string> lines;
    eng::setLogSink(
        [](const std::string& line, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(line);
        },
        &lines);
    Image a;
    Image b;
    EXPECT_FALSE(a.initWithImageData(png.data(), png.size()));
    EXPECT_FALSE(b.initWithImageData(jpg.data(), jpg.size()));
    // The sink points at the local lines, so it has to be removed before that vector goes out of
    // scope.
    eng::setLogSink(nullptr, nullptr);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "image of 60000x60000 pixels is larger than the engine draws; not decoded"),
        1);
    // Both refusals end in "x60000 pixels", but only the PNG is 60000 wide; the JPEG keeps its
    // width of 16, so it is missing from the exact count above.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.rfind("image of ", 0) == 0 &&
                                       l.find("x60000 pixels") != std::string::npos;
                            }),
              2);
    // The unpatched JPEG still decodes, so the patched height was what caused the refusal.
    Image fine;
    EXPECT_TRUE(fine.initWithImageData(jpgBytes.data(), jpgBytes.size()));
}
