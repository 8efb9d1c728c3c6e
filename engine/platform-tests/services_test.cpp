/*
 * Checks the platform services through what callers can observe: return values, playing state,
 * files on disk and the exact text written to the log or trace. A LineCapture is opened just
 * before the behaviour of interest, so its lines cover only what follows. The Java bridge, audio
 * engine, file search paths and settings are process-wide, so what one test sets stays set for the
 * next until it is undone. The two fixtures undo it in TearDown, and the bring-up test, which has
 * no fixture, does so in its own last lines.
 */
#include "TestSupport.hpp"
#include "eng/base/Log.hpp"
#include "eng/platform/Audio.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "eng/platform/Platform.hpp"
#include "eng/platform/Settings.hpp"

#include <cstdlib>
#include <cstring>
#include <thread>

using eng::Audio;
using eng::JavaBridge;
using testsupport::LineCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Both class names must stay identical to the ones in kHostJson and in the expected trace lines,
// because lookups match on the full text.
constexpr const char* kActivity = "com/tarvolen/lumbrix/LumbrixActivity";
constexpr const char* kUtil = "com/tolvex/sdk/TolvexUtil";

// Four methods, of which only getOpenday carries a return value. getPkgType is left out on
// purpose: tests look it up to see a miss even with a host installed. The bring-up test writes the
// same text to disk as its host file.
constexpr const char* kHostJson = R"({"methods": [
    {"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "info", "signature": "(I)V"},
    {"class": "com/tolvex/sdk/TolvexUtil", "name": "showApp",
     "signature": "(Ljava/lang/String;)V"},
    {"class": "com/tolvex/sdk/TolvexUtil", "name": "getOpenday", "signature": "()I",
     "returns": 20240101},
    {"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "backButtonClicked",
     "signature": "()V"}
]})";

class Java : public testing::Test {
protected:
    // The host is static state of the bridge, so without this a scripted host would leak into the
    // test that expects every method to be missing.
    void TearDown() override { JavaBridge::setHost(nullptr); }
};

} // namespace

TEST_F(Java, WithoutAHostEveryMethodIsMissing) {
    LineCapture trace(LineCapture::Source::Trace);
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kActivity, "info", "(I)V"));
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kUtil, "getPkgType", "()I"));
    // A null class name is refused without a trace line, which is why three lookups leave only two
    // lines below.
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(nullptr, "info", "(I)V"));
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                 "java missing com/tarvolen/lumbrix/LumbrixActivity.info(I)V",
                                 "java missing com/tolvex/sdk/TolvexUtil.getPkgType()I",
                             }));
}

// Each call goes in two steps: look up a method, then pass the result to the call function
// matching its return type. A lookup that succeeds writes nothing, while a call or a missed lookup
// writes one line, so four calls and three misses give the seven lines expected at the end.
TEST_F(Java, ScriptedHostOffersItsMethodsAndTracesEveryCall) {
    auto host = eng::parseScriptedJavaHost(kHostJson);
    ASSERT_TRUE(host);
    JavaBridge::setHost(std::move(host));
    LineCapture trace(LineCapture::Source::Trace);

    const auto info = JavaBridge::getStaticMethodInfo(kActivity, "info", "(I)V");
    ASSERT_TRUE(info);
    JavaBridge::callStaticVoidMethod(*info, 1001);
    const auto showApp = JavaBridge::getStaticMethodInfo(kUtil, "showApp", "(Ljava/lang/String;)V");
    ASSERT_TRUE(showApp);
    // The quotes inside the argument show that the trace wraps strings in quotes and escapes inner
    // ones, so a traced argument can be told apart from the text around it.
    JavaBridge::callStaticVoidMethod(*showApp, std::string("com.example.\"pkg\""));
    const auto openday = JavaBridge::getStaticMethodInfo(kUtil, "getOpenday", "()I");
    ASSERT_TRUE(openday);
    EXPECT_EQ(JavaBridge::callStaticIntMethod(*openday), 20240101);
    const auto back = JavaBridge::getStaticMethodInfo(kActivity, "backButtonClicked", "()V");
    ASSERT_TRUE(back);
    JavaBridge::callStaticVoidMethod(*back);
    // Class, name and signature must all match.
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kActivity, "info", "(Ljava/lang/String;)V"));
    // The host does offer info(I)V, but on the activity class, so asking the other class for it
    // must miss.
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kUtil, "info", "(I)V"));
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(kUtil, "getPkgType", "()I"));

    EXPECT_EQ(
        trace.lines(),
        (std::vector<std::string>{
            "java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1001",
            R"(java com/tolvex/sdk/TolvexUtil.showApp(Ljava/lang/String;)V "com.example.\"pkg\"")",
            "java com/tolvex/sdk/TolvexUtil.getOpenday()I -> 20240101",
            "java com/tarvolen/lumbrix/LumbrixActivity.backButtonClicked()V",
            "java missing com/tarvolen/lumbrix/LumbrixActivity.info(Ljava/lang/String;)V",
            "java missing com/tolvex/sdk/TolvexUtil.info(I)V",
            "java missing com/tolvex/sdk/TolvexUtil.getPkgType()I",
        }));
}

TEST_F(Java, MalformedHostFilesAreRefusedWithOneLine) {
    // Each entry breaks the format differently: no text, an array at the top, a misspelt key, no
    // signature, a string as the return value, a number too large for a 32-bit int (1e12 against
    // 2147483647), and a method that is not an object.
    const char* cases[] = {
        "",
        "[1, 2]",
        R"({"method": []})",
        R"({"methods": [{"class": "a/B", "name": "f"}]})",
        R"({"methods": [{"class": "a/B", "name": "f", "signature": "()I", "returns": "7"}]})",
        R"({"methods": [{"class": "a/B", "name": "f", "signature": "()I", "returns": 1e12}]})",
        R"({"methods": [3]})",
    };
    for (const char* text : cases) {
        // A fresh capture for each case keeps the count per text; one shared by the loop would add
        // up the lines of earlier cases.
        LineCapture log;
        EXPECT_FALSE(eng::parseScriptedJavaHost(text)) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
    }
    LineCapture log;
    EXPECT_FALSE(eng::loadScriptedJavaHost("/nonexistent/host.json"));
    EXPECT_EQ(log.count("cannot read /nonexistent/host.json"), 1u);
}

namespace {

// Each audio test starts from its own backend and restores the silent one.
class AudioEngine : public testing::Test {
protected:
    // Names such as tone.mp3 resolve through these paths. The backend is not started here, because
    // each test picks headless or real output itself.
    void SetUp() override { eng::FileUtils::instance().setSearchPaths({PLATFORM_TEST_DATA}); }
    void TearDown() override {
        audio.shutdown();
        eng::FileUtils::instance().setSearchPaths({});
    }
    Audio& audio = Audio::instance();
};

} // namespace

TEST_F(AudioEngine, HeadlessIsSilentAndTracesEveryCall) {
    // Started before the trace capture opens, so the list below holds only the playback calls.
    audio.start(true);
    EXPECT_EQ(audio.kind(), Audio::Kind::Silent);
    LineCapture trace(LineCapture::Source::Trace);
    audio.playBackgroundMusic("snd/bg0.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The request is still traced although it changes nothing, hence the second resumeMusic line
    // right after stopMusic.
    audio.resumeBackgroundMusic(); // a stopped song stays stopped
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("snd/bg.mp3", false);
    // Even the silent backend returns a non-zero id, so callers that treat 0 as failure behave the
    // same without sound. The trace line for this call also pins the defaults: pitch 1, pan 0,
    // gain 1.
    EXPECT_GT(audio.playEffect("snd/hit.mp3"), 0u);
    audio.playEffect("snd/Sheep_2.mp3", 1.5f, -0.25f, 0.5f);
    audio.stopAllEffects();
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                 "audio playMusic snd/bg0.mp3 loop=1",
                                 "audio pauseMusic",
                                 "audio resumeMusic",
                                 "audio stopMusic",
                                 "audio resumeMusic",
                                 "audio playMusic snd/bg.mp3 loop=0",
                                 "audio playEffect snd/hit.mp3 pitch=1.00 pan=0.00 gain=1.00",
                                 "audio playEffect snd/Sheep_2.mp3 pitch=1.50 pan=-0.25 gain=0.50",
                                 "audio stopAllEffects",
                             }));
}

// SDL's dummy driver stands in for the sound card; the decoding and mixing are real.
TEST_F(AudioEngine, MixerPlaysMp3MusicAndEffects) {
    // Opened before start so that, if the mixer does not come up, the assertion below can print
    // the reason that was logged.
    LineCapture log;
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer) << (log.lines().empty() ? "" : log.lines()[0]);
    audio.playBackgroundMusic("tone.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("tone.mp3"); // the kept data plays again
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_GT(audio.playEffect("tone.mp3", 1.0f, 0.5f, 0.8f), 0u);
    audio.stopAllEffects();
    // Must stay ahead of the missing files below, which log on purpose.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(audio.playEffect("snd/none.mp3"), 0u);
    // tone.mp3 is still playing at this point, so the check that follows also shows that a failed
    // load leaves no music running rather than the old song.
    audio.playBackgroundMusic("snd/none.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(log.count("audio: cannot load effect snd/none.mp3"), 1u);
    EXPECT_EQ(log.count("audio: cannot load music snd/none.mp3"), 1u);
}

// Effects remember which file a name resolved to; new search paths must be honoured.
TEST_F(AudioEngine, EffectNamesResolveAgainWhenTheSearchPathsChange) {
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    EXPECT_GT(audio.playEffect("tone.mp3"), 0u);
    EXPECT_GT(audio.playEffect(std::string("tone.mp3")), 0u);

    TempDir empty;
    // Replaces the whole list with a folder that holds nothing. If the file found earlier were
    // still used for this name, the effect would play and return a non-zero id.
    eng::FileUtils::instance().setSearchPaths({empty.path()});
    LineCapture log;
    EXPECT_EQ(audio.playEffect("tone.mp3"), 0u);
    EXPECT_EQ(log.count("audio: cannot load effect tone.mp3"), 1u);

    // The failure just seen must not be remembered either: once the folder is back, the same name
    // has to load again.
    eng::FileUtils::instance().addSearchPath(PLATFORM_TEST_DATA);
    EXPECT_GT(audio.playEffect("tone.mp3"), 0u);
    audio.stopAllEffects();
}

// The Java host pauses and resumes from its own thread while the game plays on the main one.
TEST_F(AudioEngine, PauseAndResumeFromAnotherThreadAreSafe) {
    audio.start(false);
    // 200 pause and resume pairs run against 50 rounds of play, effect and stop. Nothing is
    // asserted inside the loops, since the playing state there depends on how the threads
    // interleave.
    std::thread host([this] {
        for (int i = 0; i < 200; ++i) {
            audio.pauseBackgroundMusic();
            audio.resumeBackgroundMusic();
        }
    });
    for (int i = 0; i < 50; ++i) {
        audio.playBackgroundMusic("tone.mp3");
        audio.playEffect("tone.mp3");
        audio.stopBackgroundMusic();
    }
    // Joining first makes the last check deterministic; a late pause from the host thread could
    // otherwise make it fail.
    host.join();
    audio.playBackgroundMusic("tone.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioEngine, NoSoundDeviceRunsSilentAndSaysSoOnce) {
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved =
        std::getenv("SDL_AUDIODRIVER") != nullptr ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    LineCapture log;
    audio.start(false);
    // The second start fails in the same way but must add no line, so the log still holds exactly
    // one.
    audio.start(false);
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_EQ(audio.kind(), Audio::Kind::Silent);
    EXPECT_EQ(log.count("the game runs silent"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    audio.playBackgroundMusic("tone.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

// Texts stored in other encodings (GBK here) reach the log file byte for byte.
TEST(Log, PassesBytesThroughUnchanged) {
    TempDir dir;
    const std::string gbk = "jni:\xB4\xCB\xBA\xAF\xCA\xFD\xB4\xE6\xD4\xDA";
    ASSERT_TRUE(eng::setLogFile(dir / "log.txt"));
    LineCapture capture;
    // The bytes go in as an argument, not as the format. The file gets a newline after each
    // message, while the captured line has none.
    eng::log("%s", gbk.c_str());
    eng::log("GameData::ControlSound  %i", 1);
    ASSERT_TRUE(eng::setLogFile(""));
    const std::string expected = gbk + "\nGameData::ControlSound  1\n";
    EXPECT_EQ(readFile(dir / "log.txt"),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(capture.lines()[0], gbk);
}

TEST(PlatformBringUp, SetsUpEveryServiceFromTheRunOptions) {
    TempDir dir;
    // strlen leaves the terminating zero out of the file, so the parser reads only the JSON text.
    writeFile(dir / "host.json",
              std::vector<std::uint8_t>(kHostJson, kHostJson + std::strlen(kHostJson)));
    std::filesystem::create_directories(dir / "assets");
    writeFile(dir / "assets/a.txt", {'x'});
    eng::RunOptions options;
    options.headless = true;
    // The test never creates this folder; the settings file found in it later shows that bring-up
    // or the first write did.
    options.dataDir = dir / "data";
    options.hostFile = dir / "host.json";
    options.traceFile = dir / "trace.txt";
    ASSERT_TRUE(eng::initPlatform(options, dir / "assets"));
    EXPECT_EQ(eng::FileUtils::instance().fullPathForFilename("a.txt"), dir / "assets/a.txt");
    EXPECT_EQ(eng::FileUtils::instance().writablePath(), dir / "data/");
    EXPECT_EQ(Audio::instance().kind(), Audio::Kind::Silent);
    EXPECT_TRUE(JavaBridge::getStaticMethodInfo(kActivity, "info", "(I)V"));
    eng::Settings::instance().setInt("data_lvl", 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "data/settings.sqlite"));
    eng::updatePlatform();
    eng::shutdownPlatform();
    // A repeated shutdown has to be harmless, so it is simply called twice.
    eng::shutdownPlatform();
    ASSERT_TRUE(eng::setTraceFile(""));

    LineCapture log;
    // Only the host file changes, so the failure below comes from it alone, and bring-up must
    // report it instead of running on without a host.
    options.hostFile = dir / "missing.json";
    EXPECT_FALSE(eng::initPlatform(options));
    EXPECT_EQ(log.count("java host: cannot read"), 1u);
    JavaBridge::setHost(nullptr);
    eng::FileUtils::instance().setSearchPaths({});
}
