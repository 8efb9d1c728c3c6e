/*
 * Checks how the engine finds and reads files: names resolve through search paths, and contents
 * are unscrambled only for names ending in .rekba or .rkjpg. The fixture points the shared
 * FileUtils instance at a fresh temp directory, so tests write a file by its full path and read it
 * back by its short name. Expected bytes come from the engine's own scramble(), whose shift is
 * checked first against the key.
 */
#include "TestSupport.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Scramble.hpp"

#include <cstdlib>
#include <numeric>
#include <sys/wait.h>

using testsupport::LineCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Every byte value, so the wrap-around at 0 and 255 is covered.
std::vector<std::uint8_t> allBytes() {
    std::vector<std::uint8_t> v(256);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

// Takes a copy, so the caller keeps its plain bytes to compare with.
std::vector<std::uint8_t> scrambled(std::vector<std::uint8_t> v) {
    eng::scramble::scramble(v.data(), v.size());
    return v;
}

class FileLoader : public testing::Test {
protected:
    void SetUp() override { files.setSearchPaths({dir.path()}); }
    // FileUtils is one instance for the whole process, so the paths are emptied before the
    // directory they name is removed.
    void TearDown() override { files.setSearchPaths({}); }

    TempDir dir;
    eng::FileUtils& files = eng::FileUtils::instance();
};

} // namespace

// Both endings are six characters long with the dot. So ".rekba" alone counts, "rekba" is one
// short, and "a.rekbax" ends in "rekbax".
TEST(ScrambleEnding, LooksAtTheLastSixCharactersCaseIncluded) {
    using eng::scramble::Kind;
    const struct {
        const char* path;
        Kind kind;
    } cases[] = {
        {"comm/musicOn.rekba", Kind::Png},
        {"gmore/dt/bg.rkjpg", Kind::Jpeg},
        {".rekba", Kind::Png},
        {"rekba", Kind::None},
        {"a.REKBA", Kind::None},
        {"a.Rkjpg", Kind::None},
        {"a.rekba.png", Kind::None},
        {"a.png.rkjpg", Kind::Jpeg},
        {"a.rekbax", Kind::None},
        {"", Kind::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::scramble::kindOf(c.path), c.kind) << c.path;
    }
}

// The bytes go in whole blocks and then one by one: every length around a block edge must
// shift every byte, and unscrambling must give back the plain bytes.
TEST(Scramble, ShiftsEveryByteWhateverTheLength) {
    // 4099 is 64 * 64 + 3: many whole blocks of 64 and a tail of three bytes.
    for (const std::size_t size : {0, 1, 63, 64, 65, 127, 128, 200, 4099}) {
        std::vector<std::uint8_t> plain(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Neighbouring bytes differ, so one written to the wrong place shows up. The values
            // wrap too: i = 36 gives 255 and i = 37 gives 262, stored as 6.
            plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        std::vector<std::uint8_t> bytes = plain;
        eng::scramble::scramble(bytes.data(), bytes.size());
        for (std::size_t i = 0; i < size; ++i) {
            // The addition is done in int, so the cast is needed to wrap a sum above 255 the way a
            // stored byte does.
            ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(plain[i] + eng::scramble::kKey))
                << "size " << size << " byte " << i;
        }
        eng::scramble::unscramble(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, plain) << "size " << size;
    }
}

// Each name gets the same stored bytes, so a difference in the result can come only from the
// ending.
TEST_F(FileLoader, WholeFileReadUnscramblesOnlyTheTwoEndings) {
    const auto plain = allBytes();
    const auto stored = scrambled(plain);
    const struct {
        const char* name;
        bool unscrambled;
    } cases[] = {
        {"a.rekba", true},  {"a.rkjpg", true},      {"a.png", false},
        {"a.REKBA", false}, {"a.rekba.png", false}, {"a.RKJPG", false},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.name, stored);
        EXPECT_EQ(files.getDataFromFile(c.name), c.unscrambled ? plain : stored) << c.name;
    }
}

TEST_F(FileLoader, NamesResolveThroughSearchPathsInOrder) {
    TempDir second;
    files.setSearchPaths({dir.path(), second.path()});
    writeFile(second / "only-second.png", {1, 2, 3});
    writeFile(dir / "both.png", {1});
    // The two copies of both.png differ in content, so the bytes read tell which directory won.
    writeFile(second / "both.png", {2});
    EXPECT_EQ(files.fullPathForFilename("only-second.png"), second / "only-second.png");
    EXPECT_EQ(files.getDataFromFile("both.png"), std::vector<std::uint8_t>{1});
    // A name found nowhere comes back unchanged, so a returned path is no proof that the file
    // exists.
    EXPECT_EQ(files.fullPathForFilename("nowhere.png"), "nowhere.png");
    EXPECT_EQ(files.fullPathForFilename(dir / "both.png"), dir / "both.png");
    EXPECT_TRUE(files.isFileExist("both.png"));
    EXPECT_FALSE(files.isFileExist("nowhere.png"));
}

TEST_F(FileLoader, TextReadUnscramblesContentAndKeepsTheTerminatorZero) {
    // The 0xff byte is there to wrap around in the shift, which plain letters would not show.
    const std::string text = "pens\tsheep\n\xff\x01";
    writeFile(dir / "t.rekba", scrambled(std::vector<std::uint8_t>(text.begin(), text.end())));
    const std::string got = files.getStringFromFile("t.rekba");
    EXPECT_EQ(got, text);
    EXPECT_EQ(got.c_str()[got.size()], '\0');
}

TEST_F(FileLoader, EmptyOrMissingFileYieldsNothingAfterTheFailureLine) {
    writeFile(dir / "empty.rekba", {});
    LineCapture log;
    EXPECT_TRUE(files.getDataFromFile("empty.rekba").empty());
    EXPECT_TRUE(files.getStringFromFile("missing.rkjpg").empty());
    EXPECT_TRUE(files.getDataFromFile(dir.path()).empty()); // a directory is no file
    // The whole list is compared, so an extra line fails as well. The names appear as the caller
    // passed them, not as resolved paths.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Get data from file(empty.rekba) failed!",
                               "Get data from file(missing.rkjpg) failed!",
                               "Get data from file(" + dir.path() + ") failed!",
                           }));
    log.clear();
    // An empty name also yields nothing, but without a failure line.
    EXPECT_TRUE(files.getDataFromFile("").empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileLoader, OlderReadEntryNeverUnscrambles) {
    const auto stored = scrambled(allBytes());
    writeFile(dir / "a.rekba", stored);
    // 99 is neither the right size nor 0, so it shows that the call sets size on success and,
    // further down, on failure.
    std::size_t size = 99;
    auto buf = files.getFileData("a.rekba", "rb", &size);
    ASSERT_TRUE(buf);
    ASSERT_EQ(size, stored.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buf.get(), buf.get() + size), stored);

    LineCapture log;
    size = 99;
    EXPECT_FALSE(files.getFileData("missing.rekba", "rb", &size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.count("Get data from file(missing.rekba) failed!"), 1u);

    // It only ever reads: a writing mode leaves the file as it is.
    for (const char* mode : {"w", "wb", "a", "r+", "rb+", "x", ""}) {
        log.clear();
        EXPECT_FALSE(files.getFileData("a.rekba", mode, &size)) << mode;
        EXPECT_EQ(log.count("Get data from file(a.rekba) failed!"), 1u) << mode;
        // Read back without FileUtils: a "w" that had reached fopen would have cut the file to
        // nothing.
        EXPECT_EQ(readFile(dir / "a.rekba"), stored) << mode;
    }
    EXPECT_TRUE(files.getFileData("a.rekba", "r", &size));
}

TEST_F(FileLoader, WritableDirectoryIsCreatedAndEndsInSlash) {
    // Neither a nor a/b exists yet, so both levels have to be created.
    const std::string nested = dir / "a/b";
    files.setWritablePath(nested);
    EXPECT_EQ(files.writablePath(), nested + "/");
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(eng::FileUtils::defaultWritablePath(), dir / "xdg/lumbrix/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/lumbrix"));
    // Unset and empty are different states, so old decides here, not saved. The checks above are
    // EXPECTs, which go on after a failure, so the environment is restored either way.
    if (old != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// The asset tool and the reader agree on the key and the endings.
TEST_F(FileLoader, ScrambleToolOutputReadsBackAsThePlainFile) {
    const auto plain = allBytes();
    writeFile(dir / "plain.bin", plain);
    const std::string tool = SCRAMBLE_TOOL;
    const auto run = [&](const std::string& out) {
        const std::string cmd =
            "'" + tool + "' '" + (dir / "plain.bin") + "' '" + out + "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code. A tool ended by a signal gives -1,
        // which matches no expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(dir / "x.rekba"), 0);
    ASSERT_EQ(run(dir / "x.rkjpg"), 0);
    EXPECT_EQ(readFile(dir / "x.rekba"), scrambled(plain));
    EXPECT_EQ(files.getDataFromFile("x.rekba"), plain);
    EXPECT_EQ(files.getDataFromFile("x.rkjpg"), plain);
    // An ending in the wrong case must be refused with exit code 2, before any output file
    // appears.
    EXPECT_EQ(run(dir / "x.REKBA"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.REKBA"));
}
