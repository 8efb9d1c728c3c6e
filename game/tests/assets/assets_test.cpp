// The game's assets as the game reaches them: through the engine's file loader (scrambled
// files unscrambled on the way) and image loader, from the asset root of the source tree.
#include "assets/AssetNames.hpp"
#include "eng/core/SpriteFrameCache.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Image.hpp"
#include "eng/platform/Json.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace lumbrix::assets;

const std::string kAssetRoot = LUMBRIX_ASSET_ROOT;
const std::string kGameSources = LUMBRIX_GAME_SOURCES;

// Points the file loader at one asset root for the life of the object.
class AssetRoot {
public:
    explicit AssetRoot(const std::string& root) : saved_(eng::FileUtils::instance().searchPaths()) {
        eng::FileUtils::instance().setSearchPaths({root + "/"});
    }
    ~AssetRoot() { eng::FileUtils::instance().setSearchPaths(saved_); }
    AssetRoot(const AssetRoot&) = delete;
    AssetRoot& operator=(const AssetRoot&) = delete;

private:
    std::vector<std::string> saved_;
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<eng::Image> loadImage(const std::string& name) {
    eng::Image image;
    if (!image.initWithImageFile(name) || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    return image;
}

// The problems of every picture the game's code names: missing, undecodable, or decoded
// in another format than its ending promises. Empty when all is well.
std::vector<std::string> imageProblems() {
    std::vector<std::string> problems;
    for (const char* name : kImages) {
        const auto image = loadImage(name);
        if (!image) {
            problems.push_back(std::string(name) + ": does not load");
            continue;
        }
        const std::string_view n(name);
        const bool png = n.ends_with(".png") || n.ends_with(".rekba");
        const auto want = png ? eng::Image::Format::Png : eng::Image::Format::Jpeg;
        if (image->fileType() != eng::Image::Format::Unknown && image->fileType() != want) {
            problems.push_back(std::string(name) + ": wrong format for its ending");
        }
    }
    return problems;
}

TEST(Assets, EveryNamedPictureLoadsInTheFormatItsEndingNames) {
    AssetRoot root(kAssetRoot);
    EXPECT_EQ(imageProblems(), std::vector<std::string>{});
}

TEST(Assets, AMissingPictureIsReportedByName) {
    // A copy of the asset root without the highlight: the check must name exactly it.
    const fs::path copy =
        fs::temp_directory_path() / ("lumbrix-assets-missing-" + std::to_string(getpid()));
    fs::remove_all(copy);
    fs::copy(kAssetRoot, copy, fs::copy_options::recursive);
    fs::remove(copy / kHighlight);
    {
        AssetRoot root(copy.string());
        EXPECT_EQ(imageProblems(),
                  std::vector<std::string>{std::string(kHighlight) + ": does not load"});
    }
    fs::remove_all(copy);
}

struct SizeRule {
    const char* name;
    int minWidth, minHeight, maxWidth, maxHeight;
};

TEST(Assets, PicturesHaveTheSizesTheirUsersRelyOn) {
    AssetRoot root(kAssetRoot);
    const SizeRule rules[] = {
        // exact: the battle's geometry and the digit maps
        {kPenBase, kPenBaseWidth, kPenBaseHeight, kPenBaseWidth, kPenBaseHeight},
        {kCountDigits, 10 * kCountDigitWidth, kCountDigitHeight, 10 * kCountDigitWidth,
         kCountDigitHeight},
        {kLevelDigits, 10 * kLevelDigitWidth, kLevelDigitHeight, 10 * kLevelDigitWidth,
         kLevelDigitHeight},
        {kLabelDigits, 10 * kLabelDigitWidth, kLabelDigitHeight, 10 * kLabelDigitWidth,
         kLabelDigitHeight},
        // the field is drawn at 1.5 and must still cover 1280 x 540
        {kField, 854, 360, 4096, 4096},
        // the level screen's background is drawn unscaled at the centre of up to 1280 x 540
        {kLevelBackground, 1280, 540, 4096, 4096},
        // level buttons at 0.7 on a 160 x 90 grid step
        {kLevelUnlocked, 120, 80, 200, 120},
        {kLevelLocked, 120, 80, 200, 120},
        // the highlight rings a pen without covering its neighbours
        {kHighlight, 128, 112, 160, 140},
        {kTutorialHand, 80, 100, 160, 200},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.name);
        const auto image = loadImage(r.name);
        ASSERT_TRUE(image);
        EXPECT_GE(image->width(), r.minWidth);
        EXPECT_GE(image->height(), r.minHeight);
        EXPECT_LE(image->width(), r.maxWidth);
        EXPECT_LE(image->height(), r.maxHeight);
    }
}

// Columns [first, last] of an image's part x0..x1 (exclusive) holding a pixel that passes.
template <class Test>
std::pair<int, int> inkColumns(const eng::Image& image, int x0, int x1, Test test) {
    int first = x1;
    int last = x0 - 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto* p = &image.rgba()[(static_cast<std::size_t>(y) *
                                               static_cast<std::size_t>(image.width()) +
                                           static_cast<std::size_t>(x)) *
                                          4];
            if (test(p)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST(Assets, LevelNumbersStayInsideTheirPlaques) {
    AssetRoot root(kAssetRoot);
    const auto digits = loadImage(kLevelDigits);
    const auto plaque = loadImage(kLevelUnlocked);
    ASSERT_TRUE(digits && plaque);
    const auto opaque = [](const std::uint8_t* p) { return p[3] > 64; };
    // Two digits stand a cell apart; their ink must leave the plaque's rim (10 px) free.
    int widest = 0;
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            const auto [left, unused] =
                inkColumns(*digits, a * kLevelDigitWidth, (a + 1) * kLevelDigitWidth, opaque);
            const auto [unused2, right] =
                inkColumns(*digits, b * kLevelDigitWidth, (b + 1) * kLevelDigitWidth, opaque);
            widest = std::max(widest, (right - b * kLevelDigitWidth) + kLevelDigitWidth -
                                          (left - a * kLevelDigitWidth) + 1);
        }
    }
    EXPECT_LE(widest, plaque->width() - 2 * 10);
}

TEST(Assets, ThePrivacyWordStandsInTheHalfOnScreen) {
    AssetRoot root(kAssetRoot);
    const auto pill = loadImage(kPrivacyButton1);
    ASSERT_TRUE(pill);
    // The word is dark blue-grey on a white pill; the button's centre sits on the screen edge.
    const auto word = [](const std::uint8_t* p) {
        return p[3] > 128 && p[0] < 110 && p[1] < 130 && p[2] > p[0] + 20;
    };
    const int half = pill->width() / 2;
    const auto [first, last] = inkColumns(*pill, 0, pill->width(), word);
    EXPECT_LT(first, half);
    EXPECT_LT(last, half - 2);
}

TEST(Assets, SheepSheetHoldsEveryFrameInsideItsPicture) {
    AssetRoot root(kAssetRoot);
    auto& cache = eng::SpriteFrameCache::instance();
    cache.removeAll();
    // no picture named: the sheet's own textureFileName must lead to the sheet beside it
    ASSERT_TRUE(cache.addSpriteFramesWithFile(kSheepPlist));
    const auto sheet = loadImage(kSheepSheet);
    ASSERT_TRUE(sheet);
    for (const char* name : kSheepFrames) {
        SCOPED_TRACE(name);
        const eng::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->isRotated());
        const auto r = frame->getRect();
        const int x = static_cast<int>(r.origin.x);
        const int y = static_cast<int>(r.origin.y);
        const int w = static_cast<int>(r.size.width);
        const int h = static_cast<int>(r.size.height);
        EXPECT_LE(w, kSheepFrameMaxWidth);
        EXPECT_LE(h, kSheepFrameMaxHeight);
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, sheet->width());
        ASSERT_LE(y + h, sheet->height());
        // a frame is a picture, not an empty cell: a good part of it is opaque
        int opaque = 0;
        for (int py = y; py < y + h; ++py) {
            for (int px = x; px < x + w; ++px) {
                const auto at =
                    (static_cast<std::size_t>(py) * static_cast<std::size_t>(sheet->width()) +
                     static_cast<std::size_t>(px)) *
                        4 +
                    3;
                opaque += sheet->rgba()[at] > 128;
            }
        }
        EXPECT_GT(opaque, w * h / 8);
    }
    cache.removeAll();
}

// The child with that tag; null when there is none.
eng::JsonValue childByTag(const eng::JsonValue& widget, int tag) {
    for (const eng::JsonValue& c : widget["children"].elements()) {
        if (c["tag"].equals(tag)) {
            return c;
        }
    }
    return {};
}

const char* typeName(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::Image:
        return "image";
    case WidgetKind::Button:
        return "button";
    case WidgetKind::Atlas:
        return "atlas";
    case WidgetKind::AnyNode:
        break;
    }
    return nullptr;
}

// Every picture a widget tree names, with the atlas fonts' cell sizes.
void collectPictures(const eng::JsonValue& w, std::set<std::string>& pictures,
                     std::vector<std::string>& problems) {
    for (const char* key : {"image", "normal", "pressed", "disabled", "charMap"}) {
        if (w[key].isString()) {
            pictures.insert(std::string(w[key].getString()));
        }
    }
    if (const eng::JsonValue map = w["charMap"]; map.isString()) {
        const std::string name(map.getString());
        const auto image = loadImage(name);
        const int cw = w["charWidth"].getInt();
        const int ch = w["charHeight"].getInt();
        if (image && (image->width() != 10 * cw || image->height() != ch)) {
            problems.push_back(name + ": not ten cells of the label's size");
        }
    }
    for (const eng::JsonValue& c : w["children"].elements()) {
        collectPictures(c, pictures, problems);
    }
}

TEST(Assets, LayoutsCarryTheWidgetsTheirScreensLookUp) {
    AssetRoot root(kAssetRoot);
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        eng::JsonDocument doc;
        ASSERT_TRUE(doc.parse(eng::FileUtils::instance().getStringFromFile(layout)));
        ASSERT_TRUE(doc.root().isObject());
        EXPECT_TRUE(doc["format"].equals("lumbrix-layout"));
        EXPECT_TRUE(doc["version"].equals(1));
        const eng::JsonValue top = doc["root"];

        for (const auto& required : kRequiredWidgets) {
            if (std::string_view(required.layout) != layout) {
                continue;
            }
            eng::JsonValue w = top;
            std::string where = "root";
            for (int tag : required.path) {
                if (tag < 0) {
                    break;
                }
                where += " > " + std::to_string(tag);
                w = childByTag(w, tag);
                ASSERT_FALSE(w.isNull()) << "missing " << where;
            }
            if (const char* type = typeName(required.kind)) {
                EXPECT_TRUE(w["type"].equals(type)) << where << " is not a " << type;
            }
        }

        std::set<std::string> pictures;
        std::vector<std::string> problems;
        collectPictures(top, pictures, problems);
        for (const auto& p : pictures) {
            if (!loadImage(p)) {
                problems.push_back(p + ": does not load");
            }
        }
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
}

TEST(Assets, DialogRootSwallowsTouchesAndBattleBarRootDoesNot) {
    // The dialog keeps touches from the screen beneath; the battle bar must let the field have
    // them.
    AssetRoot root(kAssetRoot);
    const auto touchEnabled = [](const char* layout) {
        eng::JsonDocument doc;
        EXPECT_TRUE(doc.parse(eng::FileUtils::instance().getStringFromFile(layout)));
        return doc["root"]["touchEnabled"].getBool();
    };
    EXPECT_TRUE(touchEnabled(kDialogLayoutTab0));
    EXPECT_TRUE(touchEnabled(kDialogLayoutTab1));
    EXPECT_FALSE(touchEnabled(kLayoutBattleBar));
}

// Length in seconds of an MPEG-1 Layer III stream (after an optional ID3v2 tag), or nothing
// when it is not one; every frame header is checked on the way.
std::optional<double> mp3Seconds(const std::vector<std::uint8_t>& d) {
    static constexpr int kBitrates[] = {0,   32,  40,  48,  56,  64,  80,  96,
                                        112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRates[] = {44100, 48000, 32000, 0};
    std::size_t i = 0;
    if (d.size() > 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3') {
        i = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
    }
    int frames = 0;
    int rate = 0;
    while (i + 4 <= d.size()) {
        const bool sync = d[i] == 0xff && (d[i + 1] & 0xfe) == 0xfa; // MPEG-1, Layer III
        const int bitrate = kBitrates[d[i + 2] >> 4];
        rate = kRates[(d[i + 2] >> 2) & 3];
        if (!sync || bitrate == 0 || rate == 0) {
            return std::nullopt;
        }
        i += 144 * bitrate * 1000 / rate + ((d[i + 2] >> 1) & 1);
        ++frames;
    }
    if (frames == 0) {
        return std::nullopt;
    }
    return frames * 1152.0 / rate;
}

TEST(Assets, SoundsAreMp3OfAFittingLength) {
    AssetRoot root(kAssetRoot);
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const auto data = eng::FileUtils::instance().getDataFromFile(name);
        ASSERT_FALSE(data.empty());
        const auto seconds = mp3Seconds(data);
        ASSERT_TRUE(seconds);
        const bool music =
            std::string_view(name) == kMusicMenu || std::string_view(name) == kMusicBattle;
        if (music) {
            EXPECT_GE(*seconds, 12.0); // a loop short enough to grate would be a fault
            EXPECT_LE(*seconds, 40.0);
        } else {
            EXPECT_GE(*seconds, 0.1);
            EXPECT_LE(*seconds, 5.0);
        }
    }
}

// String literals in C++ sources that look like asset names (a bare ending such as ".png"
// is not a name).
std::vector<std::string> assetLiterals(const std::string& source) {
    static const std::regex literal(R"re("([^"\\\n]+\.(png|rekba|rkjpg|jpg|mp3|json|plist))")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal);
         it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].str());
    }
    return out;
}

// Names found in the sources under `dir` (tests excluded) that the names header lacks.
std::vector<std::string> unlistedNames(const fs::path& dir, const std::string& header) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const auto& p = entry.path();
        const auto ext = p.extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h") ||
            p.filename() == "AssetNames.hpp" ||
            fs::relative(p, dir).string().starts_with("tests")) {
            continue;
        }
        for (const auto& name : assetLiterals(readText(p))) {
            if (header.find("\"" + name + "\"") == std::string::npos) {
                out.push_back(fs::relative(p, dir).string() + ": \"" + name + "\"");
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Assets, EveryAssetNameInTheGameSourcesIsListed) {
    const std::string header = readText(fs::path(kGameSources) / "assets" / "AssetNames.hpp");
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(unlistedNames(kGameSources, header), std::vector<std::string>{});
}

TEST(Assets, SourceScanCatchesAnUnlistedName) {
    // A small tree with one listed and one unlisted name, and a test file that is ignored.
    const fs::path dir =
        fs::temp_directory_path() / ("lumbrix-assets-scan-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "battle");
    fs::create_directories(dir / "tests");
    std::ofstream(dir / "battle" / "Pen.cpp")
        << "auto a = \"word/dun_0.rekba\";\n"
           "auto b = \"word/new_pen.rekba\"; auto c = \"%s.json\";\n"
           "auto d = \".png\";\n";
    std::ofstream(dir / "tests" / "t.cpp") << "auto x = \"fixture.png\";\n";
    const std::string header = "inline constexpr const char* kPenBase = \"word/dun_0.rekba\";";
    EXPECT_EQ(unlistedNames(dir, header),
              (std::vector<std::string>{"battle/Pen.cpp: \"%s.json\"",
                                        "battle/Pen.cpp: \"word/new_pen.rekba\""}));
    fs::remove_all(dir);
}

} // namespace
