// Remote icons: downloaded once, cached under a name made from the URL, shown when the file
// holds 5000 bytes or more; observed through the HTTP trace, the server's request log, the
// cache files, the scene dump and the drawn pixels.

#include "PromoTestSupport.hpp"
#include "eng/core/Texture.hpp"
#include "eng/platform/HttpClient.hpp"
#include "eng/platform/Image.hpp"
#include "eng/platform/Scramble.hpp"
#include "promo/DtModel.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace promotest;

// A temporary data directory that outlives the game run(s) using it.
class DataDir {
public:
    // mkdtemp replaces the six X's in the string itself, so the string must be writable and is
    // read only after the call. The path ends in a slash because the tests append file names
    // directly; it is empty if no directory could be made.
    DataDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-icons-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }
    // Uses the form of remove_all that reports through an error code, so a failed removal does not
    // throw out of the destructor.
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same directory a second time, possibly while the other object's game
    // still uses it.
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Builds the list reply as JSON. For one record with position 0 and URL u the result is [{"posid":
// 0, "iconurl": "u"}]. The URL is inserted as it is, so it must not contain quotes or backslashes.
std::string listOf(const std::vector<std::pair<int, std::string>>& records) {
    std::string out = "[";
    for (const auto& [posid, url] : records) {
        // The text starts as a single bracket, so a length above 1 means a record has already been
        // written and a comma is due.
        out += (out.size() > 1 ? ", " : "") + std::string("{\"posid\": ") + std::to_string(posid) +
               ", \"iconurl\": \"" + url + "\"}";
    }
    return out + "]";
}

bool endsWith(const std::string& s, const std::string& end) {
    // The length is compared first. For a shorter s the subtraction would wrap around and compare
    // would throw.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The cache files of a data directory (icons only).
std::vector<std::string> cacheFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& name : listDir(dir)) {
        // Searching backwards from position 0 can match only at the start, so this skips names
        // that begin with "settings" and keeps those that merely contain the word.
        if (name.rfind("settings", 0) != 0) {
            out.push_back(name);
        }
    }
    return out;
}

const std::string kRedUrl = kBase + "/icons/a.png";
// The name is the URL without its colons, slashes and dots, followed by an ending: the part
// /icons/a.png becomes iconsapng, and then .png is added.
const std::string kRedFile = "http12700118474iconsapng.png";

void openDialogAndSettle(Game& game) {
    game.openDialog();
    // A failed assertion leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(game.settle());
}

// The second half of the restart test, run in a fresh process on the same data directory.
void childRun(const std::string& dataDir) {
    Game::Options options;
    options.dataDir = dataDir;
    // The parent's server is still running while this process asks it for the list, so this game
    // is told not to hold the port.
    options.holdPort = false;
    Game game(options);
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    std::ofstream out(dataDir + "child.txt");
    // The image goes on the first line and the log after it. The parent reads the file in the same
    // order, so the two must be changed together.
    out << iconImage(game.dump(), 0) << "\n";
    for (const auto& line : game.capture().log()) {
        out << line << "\n";
    }
}

TEST(IconCache, ADownloadedIconIsSavedShownAndAfterARestartShownWithoutADownload) {
    const std::string red = pngOfSize(6000, 230, 30, 30);
    TestServer server;
    server.route(kListTarget, {200, listOf({{0, kRedUrl}})});
    server.route("/icons/a.png", {200, red});
    DataDir data;
    {
        Game::Options options;
        options.dataDir = data.path();
        Game game(options);
        game.run(game.sceneWithMoreGamesButton());
        game.openDialog();
        // Shown built-in while the icon is on its way.
        EXPECT_TRUE(endsWith(iconImage(game.dump(), 0), "gmore/dt/x1.rkjpg"));
        ASSERT_TRUE(game.settle());

        EXPECT_EQ(game.capture().traceCount("http GET " + kRedUrl + " tag="), 1u);
        EXPECT_TRUE(game.capture().hasLog("onDownloadCompleted.size=6000"));
        EXPECT_TRUE(game.capture().hasLog("getImagePath=" + data.path() + kRedFile));
        EXPECT_EQ(cacheFiles(data.path()), std::vector<std::string>{kRedFile});
        const auto saved = readFile(data.path() + kRedFile);
        EXPECT_EQ(std::string(saved.begin(), saved.end()), red);

        const auto dump = game.dump();
        EXPECT_EQ(iconImage(dump, 0), data.path() + kRedFile);
        // Drawn where the icon sits (dump positions are y up, the picture's rows top down).
        const auto panel = findTag(dump, 10);
        ASSERT_TRUE(panel);
        const auto slot0 = findTag(dump, 21);
        ASSERT_TRUE(slot0);
        const std::string shot = data.path() + "shot.png";
        ASSERT_TRUE(game.driver().screenshot(shot));
        eng::Image image;
        ASSERT_TRUE(image.initWithImageFile(shot));
        std::filesystem::remove(shot);
        const int x = static_cast<int>((*slot0)["x"].getDouble());
        const int y = image.height() - static_cast<int>((*slot0)["y"].getDouble());
        const auto* px = &image.rgba()[(static_cast<std::size_t>(y) * image.width() + x) * 4];
        EXPECT_GT(px[0], 200);
        EXPECT_LT(px[1], 80);
        EXPECT_LT(px[2], 80);
    }

    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LUMBRIX_PROMO_CHILD_DATA", data.path().c_str(), 1);
        execl("/proc/self/exe", "promo-child", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(data.path() + "child.txt");
    std::string shown;
    std::getline(in, shown);
    std::ostringstream rest;
    rest << in.rdbuf();
    const std::string childLog = rest.str();
    EXPECT_EQ(shown, data.path() + kRedFile);
    EXPECT_NE(childLog.find("exit.size=6000\n"), std::string::npos);
    EXPECT_EQ(server.requestCount(kListTarget), 2u);
    EXPECT_EQ(server.requestCount("/icons/a.png"), 1u);
}

// A file in an icon's cache place that is larger than any download (here a link to a big
// sparse file) is left unread: the slot keeps its picture, with one line.
TEST(IconCache, ACachedFileLargerThanAnyDownloadIsNotRead) {
    TestServer server;
    server.route(kListTarget, {200, listOf({{0, kRedUrl}})});
    server.route("/icons/a.png", {200, pngOfSize(6000, 230, 30, 30)});
    DataDir data;
    const std::string big = data.path() + "elsewhere.bin";
    { std::ofstream(big).close(); }
    std::filesystem::resize_file(big, 64u << 20);
    std::filesystem::create_symlink(big, data.path() + kRedFile);
    Game::Options options;
    options.dataDir = data.path();
    Game game(options);
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    EXPECT_TRUE(endsWith(iconImage(game.dump(), 0), "gmore/dt/x1.rkjpg"));
    EXPECT_EQ(game.capture().logCount("more than an icon download brings; not shown"), 1u);
    EXPECT_EQ(server.requestCount("/icons/a.png"), 0u);
}

// Sizes and failures: 4999 bytes are saved but never shown (nor fetched again), 5000 are
// shown; a failed download or a name the file system refuses saves nothing and is tried
// again by the next dialog.
TEST(IconCache, TheSizeFloorAndFailedSavesDecideWhatIsShownAndFetchedAgain) {
    // The cache name made from this is 15 + 5 + 250 + 3 + 4 = 277 characters long, above the 255
    // bytes that common file systems allow for one name. The download succeeds and the saving
    // fails.
    const std::string longName = std::string(250, 'n') + ".png";
    TestServer server;
    server.route(kListTarget, {200, listOf({{1, kBase + "/icons/small.png"},
                                            {2, kBase + "/icons/enough.png"},
                                            {3, kBase + "/icons/missing.png"},
                                            {4, kBase + "/icons/" + longName}})});
    server.route("/icons/small.png", {200, pngOfSize(4999, 0, 200, 0)});
    server.route("/icons/enough.png", {200, pngOfSize(5000, 0, 0, 200)});
    // There is no route for missing.png, and the request for it is the one that ends in the 404
    // checked below.
    server.route("/icons/" + longName, {200, pngOfSize(6000, 200, 200, 0)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);

    const std::string small = "http12700118474iconssmallpng.png";
    const std::string enough = "http12700118474iconsenoughpng.png";
    EXPECT_EQ(cacheFiles(game.dataDir()), (std::vector<std::string>{enough, small}));
    EXPECT_EQ(readFile(game.dataDir() + small).size(), 4999u);
    EXPECT_EQ(readFile(game.dataDir() + enough).size(), 5000u);
    EXPECT_TRUE(game.capture().hasLog("onDownloadCompleted.size=4999"));
    EXPECT_TRUE(game.capture().hasLog("response code: 404"));
    EXPECT_TRUE(game.capture().hasLog("response failed"));
    // Only the overlong name gets as far as a failed write. The 404 reply is given up before
    // anything is saved.
    EXPECT_EQ(game.capture().logCount("DtModel::saveImage cannot write"), 1u);

    // The same picture is expected from both dialogs: slot 2 shows its file, while slots 1, 3 and
    // 4 keep the built-in pictures, whose numbers are one higher than the slot.
    auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto dump = game.dump();
        EXPECT_TRUE(endsWith(iconImage(dump, 1), "gmore/dt/x2.rkjpg"));
        EXPECT_EQ(iconImage(dump, 2), game.dataDir() + enough);
        EXPECT_TRUE(endsWith(iconImage(dump, 3), "gmore/dt/x4.rkjpg"));
        EXPECT_TRUE(endsWith(iconImage(dump, 4), "gmore/dt/x5.rkjpg"));
    };
    expectShown("first dialog");

    ASSERT_TRUE(game.driver().tapTag(13));
    openDialogAndSettle(game);
    expectShown("second dialog");
    // These lines tell of files found in the cache, so they belong to the second dialog; in the
    // first, neither icon had been saved yet.
    EXPECT_TRUE(game.capture().hasLog("exit.size=4999"));
    EXPECT_TRUE(game.capture().hasLog("exit.size=5000"));
    // A file on disk is enough to prevent another request, even one a byte too small to be shown.
    // Where nothing was saved, each of the two dialogs asks once.
    EXPECT_EQ(server.requestCount("/icons/small.png"), 1u);
    EXPECT_EQ(server.requestCount("/icons/enough.png"), 1u);
    EXPECT_EQ(server.requestCount("/icons/missing.png"), 2u);
    EXPECT_EQ(server.requestCount("/icons/" + longName), 2u);
}

TEST(IconCache, TheCacheNameComesFromTheUrlAlone) {
    struct Case {
        int posid;
        std::string url;
        std::string file; // empty: no request
    };
    // The ending is .png only for a lower-case .png in the URL, even with a query behind it; PNG
    // and jpeg both give .jpg. Question marks, equals signs, ampersands and percent signs stay in
    // the name. The last two URLs must cause no request.
    const Case cases[] = {
        {0, kBase + "/icons/b.PNG", "http12700118474iconsbPNG.jpg"},
        {1, kBase + "/icon.png?v=2&s=a%20b", "http12700118474iconpng?v=2&s=a%20b.png"},
        {2, kBase + "/icons/c.jpeg", "http12700118474iconscjpeg.jpg"},
        {3, "", ""},
        {4, "abc", ""},
    };
    std::vector<std::pair<int, std::string>> records;
    TestServer server;
    for (const Case& c : cases) {
        records.emplace_back(c.posid, c.url);
        if (!c.file.empty()) {
            // Cutting off the base leaves the request target with its query, which is what the
            // server matches its routes against.
            server.route(c.url.substr(kBase.size()), {200, pngOfSize(6000, 10, 120, 200)});
        }
    }
    server.route(kListTarget, {200, listOf(records)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);

    const auto dump = game.dump();
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        if (c.file.empty()) {
            EXPECT_EQ(game.capture().traceCount("http GET " + c.url + " "), 0u);
            EXPECT_TRUE(endsWith(iconImage(dump, c.posid), ".rkjpg"));
            continue;
        }
        files.push_back(c.file);
        EXPECT_EQ(iconImage(dump, c.posid), game.dataDir() + c.file);
    }
    // The names were gathered in the order of the cases and are sorted for the comparison with the
    // directory listing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(cacheFiles(game.dataDir()), files);
    // The empty URL's cache name is the directory with the ending alone, and no doubled
    // separator appears anywhere.
    EXPECT_TRUE(game.capture().hasLog("getImagePath=" + game.dataDir() + ".jpg"));
    for (const auto& line : game.capture().log()) {
        // Looks only at lines that begin with the path message, since other log lines may contain
        // a URL and its double slash.
        if (line.rfind("getImagePath=", 0) == 0) {
            EXPECT_EQ(line.find("//"), std::string::npos) << line;
        }
    }
}

// A cache name holds only what a file name may hold everywhere: the URL up to its first
// character outside printable ASCII, with the ending the whole URL gives. A URL holding a
// control character (U+0000 included) is refused with one line: no request, no file, the
// built-in picture.
TEST(IconCache, ACacheNameStopsAtAnOddCharacterAndAControlCharacterIsRefused) {
    const struct {
        int posid;
        std::string json; // the URL as the reply writes it
        std::string file; // its cache name; empty: refused
        std::size_t at;   // where a refused URL's control character is
    } cases[] = {
        {0, kBase + "/icons/d e.png", "http12700118474iconsd.png", 0},
        {1, kBase + "/icons/f\\u00e9g.png", "http12700118474iconsf.png", 0},
        {2, kBase + "/icons/h\\u00e9.jpeg", "http12700118474iconsh.jpg", 0},
        {3, kBase + "/icons/z\\u0000.png", "", 30},
        {4, kBase + "/icons/n\\npng", "", 30},
        {5, kBase + "/icons/\\u007f.png", "", 29},
    };
    std::vector<std::pair<int, std::string>> records;
    for (const auto& c : cases) {
        records.emplace_back(c.posid, c.json);
    }
    TestServer server;
    server.route(kListTarget, {200, listOf(records)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    const auto dump = game.dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (!c.file.empty()) {
            EXPECT_TRUE(game.capture().hasLog("getImagePath=" + game.dataDir() + c.file));
            continue;
        }
        EXPECT_TRUE(game.capture().hasLog("DtModel: the icon URL holds a control character (byte " +
                                          std::to_string(c.at) + "); not fetched"));
        EXPECT_TRUE(endsWith(iconImage(dump, c.posid), ".rkjpg"));
    }
    EXPECT_EQ(game.capture().logCount("holds a control character"), 3u);
    // Only the three URLs without control characters were asked for.
    EXPECT_EQ(game.capture().traceCount("http GET " + kBase + "/icons/"), 3u);
    for (const auto& name : cacheFiles(game.dataDir())) {
        EXPECT_TRUE(endsWith(name, ".png") || endsWith(name, ".jpg")) << name;
    }
}

// An icon comes over http or https only: any other URL is refused with one line, no
// request, the built-in picture (a page would take a relative URL from its own site).
TEST(IconCache, AnIconUrlThatIsNotHttpIsRefused) {
    const std::vector<std::pair<int, std::string>> records = {{0, "javascript:alert(1)"},
                                                              {1, "file:///etc/passwd.png"},
                                                              {2, "icons/a.png"},
                                                              {3, kBase + "/icons/ok.png"}};
    TestServer server;
    server.route(kListTarget, {200, listOf(records)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    EXPECT_EQ(game.capture().logCount("DtModel: the icon URL is not http or https; not fetched"),
              3u);
    const auto dump = game.dump();
    for (int posid : {0, 1, 2}) {
        EXPECT_TRUE(endsWith(iconImage(dump, posid), ".rkjpg")) << posid;
    }
    // The list and the one web icon were asked for, nothing else.
    EXPECT_EQ(game.capture().traceCount("http GET "), 2u);
}

TEST(IconCache, TwoUrlsWithOneCacheNameShareTheFile) {
    TestServer server;
    server.route(kListTarget,
                 {200, listOf({{3, kBase + "/ic/ons.png"}, {23, kBase + "/icons.png"}})});
    server.route("/ic/ons.png", {200, pngOfSize(7000, 200, 0, 200)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    ASSERT_TRUE(game.driver().tapTag(12));
    ASSERT_TRUE(game.settle());

    const std::string shared = "http12700118474iconspng.png";
    EXPECT_EQ(iconImage(game.dump(), 3), game.dataDir() + shared);
    // The file saved for the first URL already answers for the second, so the second is never
    // fetched and the directory holds a single file.
    EXPECT_EQ(server.requestCount("/icons.png"), 0u);
    EXPECT_EQ(cacheFiles(game.dataDir()), std::vector<std::string>{shared});
}

// An icon pointed at a slow URL and then at a fast one before the slow reply came: the slow
// reply is cached under its own URL's name and not shown. (The dialog binds each slot once,
// so this is the sprite's own contract.)
TEST(IconCache, AReplyForAnEarlierUrlIsCachedUnderItsOwnNameAndNotShown) {
    TestServer server;
    server.route("/icons/slow.png",
                 {200, pngOfSize(6000, 0, 255, 0), std::chrono::milliseconds(400)});
    server.route("/icons/fast.png", {200, pngOfSize(6000, 0, 0, 255)});
    Game game;
    auto scene = game.sceneWithMoreGamesButton();
    game.run(scene);
    const char* builtIn = "gmore/dt/x1.rkjpg";
    auto icon = lumbrix::DtModel::create(builtIn);
    ASSERT_TRUE(icon);
    icon->localPic = builtIn;
    scene->addChild(icon, 5);
    icon->initNetPic(kBase + "/icons/slow.png");
    icon->initNetPic(kBase + "/icons/fast.png");
    ASSERT_TRUE(game.settle());

    const std::string slow = "http12700118474iconsslowpng.png";
    const std::string fast = "http12700118474iconsfastpng.png";
    EXPECT_EQ(cacheFiles(game.dataDir()), (std::vector<std::string>{fast, slow}));
    EXPECT_EQ(icon->getTexture()->getPath(), game.dataDir() + fast);
    EXPECT_EQ(game.capture().logCount("is no longer wanted here"), 1u);
}

// A list of any length costs at most one download per slot: ten thousand records, most of
// them on the same slots again and again, the rest on no slot. Only the last record for each
// slot of a tab is asked for when that tab opens; the others make no request and no file.
TEST(IconCache, ALongListAsksOnlyForTheIconsOfTheRecordsBoundToSlots) {
    std::vector<std::pair<int, std::string>> records;
    std::map<int, std::string> last; // posid of a bound slot: the URL bound to it
    for (int i = 0; i < 10000; ++i) {
        const int posid = (i * 7) % 60 - 10; // -10 to 49: both tabs, and slots that do not exist
        const std::string url = kBase + "/icons/r" + std::to_string(i) + ".png";
        records.emplace_back(posid, url);
        if (posid >= 0 && posid % 20 < 10) {
            last[posid > 19 ? 10 + posid % 20 : posid] = url;
        }
    }
    ASSERT_EQ(last.size(), 20u);
    TestServer server;
    server.route(kListTarget, {200, listOf(records)});
    for (const auto& [slot, url] : last) {
        server.route(url.substr(kBase.size()), {200, pngOfSize(6000, 40, 160, 40)});
    }
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);
    const auto asked = [&server] {
        std::size_t n = 0;
        for (const auto& target : server.requests()) {
            n += target.starts_with("/icons/") ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(asked(), 10u);
    ASSERT_TRUE(game.driver().tapTag(12));
    ASSERT_TRUE(game.settle());
    EXPECT_EQ(asked(), 20u);
    for (const auto& [slot, url] : last) {
        EXPECT_EQ(server.requestCount(url.substr(kBase.size())), 1u) << url;
    }
    EXPECT_EQ(cacheFiles(game.dataDir()).size(), 20u);
    EXPECT_TRUE(game.capture().hasLog("loadNetApp.totalsize:10000"));
}

// Downloaded icons decode on the texture-loading thread: the frame that handles the reply
// only saves it, and the icon appears from a later frame. (The loader takes far longer to
// decode a 1024 x 1024 picture than the rest of that frame takes.)
TEST(IconCache, DownloadedIconsDecodeOffTheMainThreadAndAppearInALaterFrame) {
    TestServer server;
    server.route(kListTarget, {200, listOf({{0, kRedUrl}})});
    server.route("/icons/a.png", {200, pngOfSize(6000, 230, 30, 30, 1024, 1024)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.pumpUntil([] { return eng::HttpClient::instance().pendingCount() == 0; }));
    EXPECT_TRUE(game.capture().hasLog("onDownloadCompleted.size=6000"));
    EXPECT_TRUE(endsWith(iconImage(game.dump(), 0), "gmore/dt/x1.rkjpg"));
    ASSERT_TRUE(game.settle());
    EXPECT_EQ(iconImage(game.dump(), 0), game.dataDir() + kRedFile);
}

// Hostile icons inside the size floor: each is refused with one line while the dialog goes
// on, and its slot keeps the built-in picture. A palette PNG whose transparency chunk runs
// past the end of the file once froze the game (and every later start, from the cache); a
// picture too big for an icon slot, or a JPEG hiding its size behind markers without
// parameters, once took gigabytes.
TEST(IconCache, HostileIconsAreRefusedWithALineAndTheSlotsKeepTheirPictures) {
    std::string cut = "\x89PNG\r\n\x1a\n";
    chunk(cut, "IHDR", std::string("\0\0\0\x40\0\0\0\x40\x08\x03\0\0\0", 13));
    chunk(cut, "PLTE", std::string(3 * 256, '\x7f'));
    put32(cut, 100000);
    cut += "tRNS" + std::string(6000, '\xff');

    // A real JPEG icon of the assets saying 16000 x 16000, with TEM and RST0 before its frame.
    auto jpeg = readFile(LUMBRIX_ASSET_DIR "/gmore/dt/x1.rkjpg");
    eng::scramble::unscramble(jpeg.data(), jpeg.size());
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        if (jpeg[at + 1] >= 0xC0 && jpeg[at + 1] <= 0xC2) {
            for (std::size_t i : {at + 5, at + 7}) {
                jpeg[i] = 16000 >> 8;
                jpeg[i + 1] = 16000 & 0xff;
            }
            break;
        }
        at += 2 + static_cast<std::size_t>((jpeg[at + 2] << 8) | jpeg[at + 3]);
    }
    const std::vector<std::uint8_t> markers = {0xFF, 0x01, 0xFF, 0xD0};
    jpeg.insert(jpeg.begin() + 2, markers.begin(), markers.end());

    TestServer server;
    server.route(kListTarget, {200, listOf({{0, kBase + "/icons/cut.png"},
                                            {1, kBase + "/icons/wide.png"},
                                            {2, kBase + "/icons/huge.jpg"}})});
    server.route("/icons/cut.png", {200, cut});
    server.route("/icons/wide.png", {200, pngOfSize(6000, 200, 0, 0, 2000, 20)});
    server.route("/icons/huge.jpg", {200, std::string(jpeg.begin(), jpeg.end())});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);

    const auto dump = game.dump();
    EXPECT_TRUE(endsWith(iconImage(dump, 0), "gmore/dt/x1.rkjpg"));
    EXPECT_TRUE(endsWith(iconImage(dump, 1), "gmore/dt/x2.rkjpg"));
    EXPECT_TRUE(endsWith(iconImage(dump, 2), "gmore/dt/x3.rkjpg"));
    EXPECT_EQ(game.capture().logCount("cannot decode image " + game.dataDir() +
                                      "http12700118474iconscutpng.png"),
              1u);
    EXPECT_EQ(game.capture().logCount(
                  "image of 2000x20 pixels is larger than the engine draws; not decoded"),
              1u);
    EXPECT_EQ(game.capture().logCount(
                  "image of 16000x16000 pixels is larger than the engine draws; not decoded"),
              1u);
}

// A kill between writing an icon's temporary file and renaming it leaves the temporary file
// behind; the next use of the cache removes it, but not one another running game may still
// be writing (a fresh one), nor anything else in the folder.
TEST(IconCache, TemporaryFilesLeftByAKillAreRemovedWhenTheCacheIsNextUsed) {
    TestServer server;
    server.route(kListTarget, {200, listOf({{0, kRedUrl}})});
    server.route("/icons/a.png", {200, pngOfSize(6000, 230, 30, 30)});
    DataDir data;
    const std::string stale = ".icon-Ab3xYz";
    const std::string fresh = ".icon-Qr7sTu";
    const std::string other = ".icon-notes.txt";
    for (const auto& name : {stale, fresh, other}) {
        writeFile(data.path() + name, std::string(3000, 'p'));
    }
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(data.path() + stale, old);
    std::filesystem::last_write_time(data.path() + other, old);

    Game::Options options;
    options.dataDir = data.path();
    Game game(options);
    game.run(game.sceneWithMoreGamesButton());
    openDialogAndSettle(game);

    EXPECT_EQ(cacheFiles(data.path()), (std::vector<std::string>{fresh, other, kRedFile}));
    EXPECT_EQ(iconImage(game.dump(), 0), data.path() + kRedFile);
    EXPECT_EQ(game.capture().logCount("DtModel: removed " + data.path() + stale +
                                      ", left by an interrupted save"),
              1u);
}

} // namespace

// Stands outside the unnamed namespace so that other source files can call it, which childRun does
// not allow. What the child saw goes back to the parent through child.txt, not through the return
// value.
int runChildScenario(const char* dataDir) {
    childRun(dataDir);
    return 0;
}
