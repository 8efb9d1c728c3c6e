// Recording a battle in-process and playing the recording back: a recording cut at its cap,
// and one kept when the game goes to the background, still play out exactly.
#include "battle/Replay.hpp"

#include "../FolderContents.hpp"
#include "BattleFixture.hpp"
#include "app/AppDelegate.hpp"
#include "battle/BattleRecorder.hpp"
#include "battle/ReplayPlayer.hpp"

#include <cstdlib>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <filesystem>
#include <limits>

namespace battletest {
namespace {

namespace fs = std::filesystem;

class Recording : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "lumbrix-recording-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        BattleRecorder::instance().enable(dir.string());
    }
    void TearDown() override {
        BattleRecorder::instance().disable();
        BattleTest::TearDown();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The battle's file, once written.
    [[nodiscard]] fs::path file() const {
        return dir / "replays" / BattleRecorder::instance().getFileName();
    }

    // Plays the recording from a fresh director, as `lumbrix --replay` does; true when it
    // went as recorded.
    bool playsBack(const std::string& text) {
        Replay replay;
        std::string error;
        EXPECT_TRUE(parseReplay(text, replay, error)) << error;
        battle = nullptr;
        eng::Director::instance().reset();
        BattleTest::SetUp();
        ReplayPlayer player(std::move(replay), "in-process");
        eng::Director::instance().runWithScene(player.createScene());
        const auto state = player.playFrames(host, std::numeric_limits<long>::max());
        eng::Director::instance().reset();
        return state == eng::FrameFeed::State::Done &&
               player.getVerdict() == ReplayPlayer::Verdict::Matched;
    }

    fs::path dir;
    // The game's own host calls, where the background is noted (the app is not launched).
    AppDelegate app;
    eng::HeadlessDriver host{&app};
};

// A finger that never stops moving fills what a recording keeps: it ends there, cut, and
// that much of the battle plays again as it went.
TEST_F(Recording, ARecordingCutAtItsCapOfTouchesPlaysBackExactly) {
    play(5);
    driver.touchDown(at(0));
    for (std::size_t i = 0; i <= kReplayMaxEvents; ++i) {
        driver.touchMove(at(i % 2 == 0 ? 1 : 4));
        if (i % 500 == 0) {
            driver.step();
        }
    }
    driver.touchUp(at(4));
    driver.advance(2.0f);
    battle = nullptr;
    eng::Director::instance().reset(); // the game closes: the battle leaves the stage

    Replay replay;
    std::string error;
    const std::string text = testfolder::textOf(file());
    ASSERT_TRUE(parseReplay(text, replay, error)) << error;
    EXPECT_EQ(replay.outcome, ReplayOutcome::Cut);
    EXPECT_EQ(replay.events.size(), kReplayMaxEvents);
    EXPECT_EQ(replay.endFrame, replay.events.back().frame);
    EXPECT_LT(text.size(), kReplayMaxBytes);
    EXPECT_TRUE(playsBack(text));
}

// The game may never come back from the background: the battle so far is kept there, and
// the battle's real end replaces it.
TEST_F(Recording, TheBackgroundKeepsTheBattleSoFarUntilItsEnd) {
    play(5);
    gesture({0, 1});
    driver.advance(1.5f);
    driver.touchDown(at(0));
    driver.touchMove(at(4));
    host.background(); // cancels the touch, as a phone does
    const std::string paused = testfolder::textOf(file());
    EXPECT_NE(paused.find(" cancel "), std::string::npos) << paused;
    EXPECT_NE(paused.find(" pause\nend paused "), std::string::npos) << paused;

    host.foreground();
    driver.advance(2.0f);
    driver.keyBack(); // through the bar: the battle is left once the page has turned
    driver.advance(1.0f);
    const std::string left = testfolder::textOf(file());
    EXPECT_NE(left.find(" resume\n"), std::string::npos) << left;
    EXPECT_NE(left.find("\nend left "), std::string::npos) << left;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "replays"), fs::directory_iterator{}), 1);

    EXPECT_TRUE(playsBack(paused));
    EXPECT_TRUE(playsBack(left));
}

} // namespace
} // namespace battletest
