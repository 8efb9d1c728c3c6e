#pragma once

#include "eng/base/Ref.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Vec2.hpp"
#include "eng/core/Node.hpp"
#include "state/LevelCatalogue.hpp"
#include "state/LevelModel.hpp"
#include "state/StrategyModel.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Everything that outlives a screen: progress, the music and sound switches and a few
// counters kept in the settings store, the level catalogue, and services every screen uses.
// Screens read and change the fields directly and call Doflush() to write them back.
class GameData : public eng::Ref {
public:
    // The one instance, created on the first call and loaded from the settings store on the
    // first call of each run of the engine.
    static GameData* sharedGameData();
    // The engine stopped (a host may start it again, on this store or another): the next
    // sharedGameData() loads the stored values afresh. The instance itself stays.
    static void forgetStored();
    // The music switch when this run has loaded the store, for the Java host's thread, which
    // must not be the one to load it; nullopt before.
    [[nodiscard]] static std::optional<bool> loadedMusicSwitch();

    ~GameData() override;

    // Kept, up to setContinueLoginDay: part of the game state's named interface; unused.
    virtual bool getIsFirstTime();
    virtual void setIsFirstTime(bool value);
    virtual int getTaskFinished();
    virtual void setTaskFinished(int value);
    virtual int getHighScore();
    virtual void setHighScore(int value);
    virtual std::string getScoreList();
    virtual void setScoreList(std::string value);
    virtual std::string getLastLoadDate();
    virtual void setLastLoadDate(std::string value);
    virtual int getContinueLoginDay();
    virtual void setContinueLoginDay(int value);
    virtual bool getBackGroundMusic();
    virtual void setBackGroundMusic(bool value);
    virtual bool getSound();
    virtual void setSound(bool value);

    // The first-launch values in memory; isFirstTime is left alone and nothing is written.
    void reset();
    // Writes every persisted field to the settings store ("scoreList" is never written).
    void Doflush();

    // Builds the whole catalogue anew. Records of the previous build stay alive for as long
    // as a battle still holds them.
    void initLvl();
    // Rebuilds the catalogue, then returns layout `index` (0..19). Another index gives
    // nothing.
    std::shared_ptr<LevelModel> getLvlData(int index);
    // The one tuning record, whatever the number.
    std::shared_ptr<StrategyModel> getStrategyData(int id);

    // Moves the node right by (visible width - 960) x share: 0.5 centres a layout made for a
    // 960-unit-wide screen; a narrower screen moves it left.
    static void AddNodeX(eng::Node* node, float share);
    // Narrow screens: `point` moved left by `shift` when `size`, scaled to a height of 540,
    // is at most 850 units wide; otherwise unchanged.
    static eng::Vec2 get4sPoint(eng::Vec2 point, eng::Size size, int shift);

    // Asks the Java host for an advertisement (1001 battle bar shown, 1 battle left).
    static void showAd(int code);
    // The exit request: the Java host decides how the app is left; without a host the app
    // ends here.
    static void ExitGame();

    // One more than the highest level number won so far, 0..60.
    std::int32_t data_lvl = 0;
    std::int32_t data_curr_lvl = 0;
    std::shared_ptr<LevelModel> tutorialLvl;
    std::array<std::shared_ptr<LevelModel>, LevelCatalogue::layoutCount> lvlData;
    std::shared_ptr<StrategyModel> strategyData;
    bool isFirstTime = true;
    std::int32_t taskFinished = 0;
    std::int32_t highScore = 0;
    std::string scoreList;
    std::string lastLoadDate;
    std::int32_t continueLoginDay = 0;
    // The Java host reads the music switch from its own thread when it pauses or resumes.
    std::atomic<bool> backGroundMusic = false;
    bool sound = false;

    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

private:
    GameData() = default;
    static GameData& instance();
    bool init();

    // Set once this run's stored values are in the fields; read from the host's thread.
    std::atomic<bool> loaded_ = false;
};
