// The sound manager and the Java host's music entry, observed through the audio trace.
#include "TestSupport.hpp"
#include "eng/platform/Audio.hpp"
#include "state/ControlSound.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using statetest::LineCapture;

// Drives the sound manager directly and through the host's native entry, where 1 resumes the music
// and 0 pauses it, and checks the audio trace, the log and whether music is playing. Both routes
// act on the same singletons: GameData holds the music and sound switches, and a pause from the
// host outlasts the call that made it. Since this state carries over from one test to the next,
// the tests set the switches they depend on before making their calls.
void controlSound(int value) {
    // The two JNI arguments are null, so the entry has to work without touching the Java
    // environment or class.
    Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(nullptr, nullptr, value);
}

// The switches hold back only what would make sound: play and resume need the music switch,
// effects need the sound switch. Pause and the stop calls go through with their switch off, so
// that sound already running can still be silenced.
TEST(Sound, SwitchesGateEachCallAtTheMomentItIsMade) {
    const struct {
        const char* what;
        bool music;
        bool sound;
        std::function<void()> call;
        std::vector<std::string> trace;
    } cases[] = {
        {"music on, play",
         true,
         true,
         [] { SoundManager::sharedSoundManager()->playBackgroundMusic("snd/bg0.mp3"); },
         {"audio playMusic snd/bg0.mp3 loop=1"}},
        {"music off, play",
         false,
         true,
         [] { SoundManager::sharedSoundManager()->playBackgroundMusic("snd/bg0.mp3"); },
         {}},
        {"music on, resume",
         true,
         true,
         [] { SoundManager::sharedSoundManager()->resumeBackgroundMusic(); },
         {"audio resumeMusic"}},
        {"music off, resume",
         false,
         true,
         [] { SoundManager::sharedSoundManager()->resumeBackgroundMusic(); },
         {}},
        {"music off, pause",
         false,
         false,
         [] { SoundManager::sharedSoundManager()->pauseBackgroundMusic(); },
         {"audio pauseMusic"}},
        {"music off, stop",
         false,
         false,
         [] { SoundManager::sharedSoundManager()->stopBackgroundMusic(); },
         {"audio stopMusic"}},
        {"host resumes, music on", true, false, [] { controlSound(1); }, {"audio resumeMusic"}},
        {"host resumes, music off", false, true, [] { controlSound(1); }, {}},
        {"host pauses, music off", false, true, [] { controlSound(0); }, {"audio pauseMusic"}},
        {"sound on, effect",
         false,
         true,
         [] { SoundManager::sharedSoundManager()->playEffectSound("snd/hit.mp3"); },
         {"audio playEffect snd/hit.mp3 pitch=1.00 pan=0.00 gain=1.00"}},
        {"sound off, effect",
         true,
         false,
         [] { SoundManager::sharedSoundManager()->playEffectSound("snd/hit.mp3"); },
         {}},
        {"sound off, stop effects",
         true,
         false,
         [] { SoundManager::sharedSoundManager()->stopAllEffectSound(); },
         {"audio stopAllEffects"}},
    };
    GameData* data = GameData::sharedGameData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data->backGroundMusic = c.music;
        data->sound = c.sound;
        // A new capture for each case keeps the lines of earlier cases out of the comparison.
        LineCapture trace(LineCapture::Source::Trace);
        c.call();
        EXPECT_EQ(trace.lines(), c.trace);
    }
}

// A pause from the host holds until the host resumes: music a screen asks for meanwhile
// starts then, and a resume that the music switch turned away does not leave it held.
TEST(Sound, AHostPauseHoldsUntilTheHostResumes) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    GameData* data = GameData::sharedGameData();
    const auto playing = [] { return eng::Audio::instance().isBackgroundMusicPlaying(); };
    data->backGroundMusic = true;
    {
        SCOPED_TRACE("a screen asks for its music while paused");
        sound->playBackgroundMusic("snd/bg0.mp3");
        controlSound(0);
        // Starts after the pause, so the audio pauseMusic line is not part of the expected trace.
        LineCapture trace(LineCapture::Source::Trace);
        sound->playBackgroundMusic("snd/bg.mp3");
        EXPECT_FALSE(playing());
        controlSound(1);
        EXPECT_TRUE(playing());
        // The host's resume starts the music that was asked for, bg.mp3, and adds no audio
        // resumeMusic line; bg0.mp3, playing before the pause, does not come back.
        EXPECT_EQ(trace.lines(), (std::vector<std::string>{"audio playMusic snd/bg.mp3 loop=1"}));
    }
    {
        SCOPED_TRACE("music stopped while paused stays stopped");
        controlSound(0);
        sound->playBackgroundMusic("snd/bg.mp3");
        // The stop also drops the request made during the pause, otherwise the host's resume would
        // start bg.mp3.
        sound->stopBackgroundMusic();
        controlSound(1);
        EXPECT_FALSE(playing());
    }
    {
        SCOPED_TRACE("the host resumes while the music switch is off");
        sound->playBackgroundMusic("snd/bg0.mp3");
        controlSound(0);
        data->backGroundMusic = false;
        // Turned away by the switch, yet it still ends the host's pause; if it did not, the play
        // request below would stay silent with the switch back on.
        controlSound(1);
        EXPECT_FALSE(playing());
        data->backGroundMusic = true;
        sound->playBackgroundMusic("snd/bg0.mp3");
        EXPECT_TRUE(playing());
    }
    sound->stopBackgroundMusic();
}

// The Java host pauses and resumes from its own thread while screens start and stop music
// and the player flips the music switch on the main thread; the tsan preset watches this.
TEST(Sound, HostCallsFromItsOwnThreadLeaveTheMusicConsistent) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    GameData* data = GameData::sharedGameData();
    data->backGroundMusic = true;
    LineCapture log(LineCapture::Source::Log);
    // Each round ends with a resume, so once this thread is joined no host pause is left, however
    // the two loops interleaved.
    std::thread host([] {
        for (int i = 0; i < 100; ++i) {
            controlSound(0);
            controlSound(1);
        }
    });
    for (int i = 0; i < 100; ++i) {
        sound->playBackgroundMusic("snd/bg0.mp3");
        // The host thread reads this switch when it resumes while this loop writes it, so the
        // field has to stay atomic. It is on for even i and off for odd i, and the play call of
        // the next round sees that value: the one at i = 2 is turned away, the one at i = 3 is
        // not.
        data->backGroundMusic = i % 2 == 0;
        sound->resumeBackgroundMusic();
        sound->stopBackgroundMusic();
    }
    host.join();
    // Counted after the join, when all 100 pauses have been logged.
    EXPECT_EQ(log.count("GameData::ControlSound  0"), 100);
    // The last round, i = 99, left the switch off, which would turn the final play request away.
    data->backGroundMusic = true;
    sound->playBackgroundMusic("snd/bg0.mp3");
    EXPECT_TRUE(eng::Audio::instance().isBackgroundMusicPlaying());
    sound->stopBackgroundMusic();
}

// The argument is logged even for a resume that the music switch turns away, so the log shows what
// the host asked for and not what was done.
TEST(Sound, HostEntryLogsItsArgument) {
    GameData::sharedGameData()->backGroundMusic = false;
    LineCapture log(LineCapture::Source::Log);
    controlSound(1);
    controlSound(0);
    EXPECT_EQ(log.count("GameData::ControlSound  1"), 1);
    EXPECT_EQ(log.count("GameData::ControlSound  0"), 1);
}

// Java finds a native method by a symbol built from its package, class and method names. The
// direct calls in the other tests would still link if that symbol were hidden from the dynamic
// symbol table, so it is looked up at run time here.
TEST(Sound, HostEntryIsExportedByItsJavaName) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, "Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound"),
              nullptr);
}

TEST(Sound, EffectNamesUpTo99CharactersPlay) {
    GameData::sharedGameData()->sound = true;
    const std::string longest = "snd/" + std::string(91, 'x') + ".mp3"; // 99 characters
    // One character over the limit: 4 + 92 + 4 = 100, the length named in the expected log line.
    const std::string tooLong = "snd/" + std::string(92, 'x') + ".mp3";
    ASSERT_EQ(longest.size(), 99u);

    LineCapture trace(LineCapture::Source::Trace);
    LineCapture log(LineCapture::Source::Log);
    SoundManager::sharedSoundManager()->playEffectSound(longest.c_str());
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"audio playEffect " + longest +
                                                      " pitch=1.00 pan=0.00 gain=1.00"});
    // Emptied so that the checks below see only what the rejected name produces: one log line and
    // no audio call.
    trace.clear();
    log.clear();
    SoundManager::sharedSoundManager()->playEffectSound(tooLong.c_str());
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_EQ(
        log.count("SoundManager::playEffectSound: name of 100 characters is too long, not played"),
        1);
}

} // namespace
