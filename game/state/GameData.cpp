#include "state/GameData.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "eng/platform/Settings.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

// JNI writes class names with slashes instead of dots.
constexpr const char* kActivityClass = "com/tarvolen/lumbrix/LumbrixActivity";
constexpr int kHighestProgress = 60; // every one of the 60 levels won
constexpr double kDesignHeight = 540.0;
constexpr float kDesignWidth = 960.0f;
constexpr double kNarrowWidth = 850.0; // up to this scaled width a screen counts as narrow

} // namespace

GameData& GameData::instance() {
    // Lives until the process ends. A function static is no one's to delete: it holds a
    // reference to itself, so a handle taken and dropped somewhere never brings its count to
    // zero.
    static GameData data;
    static const bool pinned = (data.retain(), true);
    static_cast<void>(pinned);
    return data;
}

GameData* GameData::sharedGameData() {
    eng::log("GameData.sharedGameData. ");
    GameData& data = instance();
    if (!data.loaded_.load(std::memory_order_acquire)) {
        // Only the engine's thread loads; the lock keeps a second caller from reading the
        // fields while they are filled.
        static std::mutex loading;
        const std::lock_guard lock(loading);
        if (!data.loaded_.load(std::memory_order_relaxed)) {
            data.init();
            data.loaded_.store(true, std::memory_order_release);
        }
    }
    return &data;
}

void GameData::forgetStored() {
    instance().loaded_.store(false, std::memory_order_release);
}

std::optional<bool> GameData::loadedMusicSwitch() {
    const GameData& data = instance();
    if (!data.loaded_.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return data.backGroundMusic.load();
}

GameData::~GameData() = default;

bool GameData::init() {
    eng::Settings& store = eng::Settings::instance();
    // The default of true marks a store that has no such key yet, which is how a first launch is
    // recognised.
    isFirstTime = store.getBool("isFirstTime", true);
    eng::log("GameData.init.isFirstTime=%i ", isFirstTime ? 1 : 0);
    if (isFirstTime) {
        // First launch on this device: store the whole starting state before any screen runs.
        isFirstTime = false;
        // reset leaves isFirstTime alone, so the false set above is what Doflush stores. Left
        // true, it would wipe the progress at every launch.
        reset();
        Doflush();
        return true;
    }

    eng::log("GameData.init.load.");
    taskFinished = store.getInt("taskFinished");
    highScore = store.getInt("highScore");
    scoreList = store.getString("scoreList");
    lastLoadDate = store.getString("lastLoadDate");
    continueLoginDay = store.getInt("continueLoginDay");
    data_curr_lvl = store.getInt("data_curr_lvl");
    data_lvl = store.getInt("data_lvl");
    // A damaged or hand-edited store must not start a level that does not exist.
    if (data_lvl < 0 || data_lvl > kHighestProgress) {
        const int stored = data_lvl;
        // Corrects the copy in memory, 75 to 60 or -5 to 0; the store keeps the old value until
        // the next Doflush.
        data_lvl = std::clamp(data_lvl, 0, kHighestProgress);
        eng::log("GameData.init.load.data_lvl=%i out of range, using %i", stored, data_lvl);
    }
    eng::log("GameData.init.load.2");
    backGroundMusic = store.getBool("backGroundMusic");
    sound = store.getBool("sound");
    eng::log("GameData.init.load.3");
    const std::string levelStatus = store.getString("levelStatus");
    eng::log("GameData.init.load.levelStatus=%s", levelStatus.c_str());
    const std::string levelSubSarts = store.getString("levelSubSarts");
    eng::log("GameData.init.load.levelSubSarts=%s", levelSubSarts.c_str());
    return true;
}

bool GameData::getIsFirstTime() {
    return isFirstTime;
}
void GameData::setIsFirstTime(bool value) {
    isFirstTime = value;
}
int GameData::getTaskFinished() {
    return taskFinished;
}
void GameData::setTaskFinished(int value) {
    taskFinished = value;
}
int GameData::getHighScore() {
    return highScore;
}
void GameData::setHighScore(int value) {
    highScore = value;
}
std::string GameData::getScoreList() {
    return scoreList;
}
void GameData::setScoreList(std::string value) {
    scoreList = std::move(value);
}
std::string GameData::getLastLoadDate() {
    return lastLoadDate;
}
void GameData::setLastLoadDate(std::string value) {
    lastLoadDate = std::move(value);
}
int GameData::getContinueLoginDay() {
    return continueLoginDay;
}
void GameData::setContinueLoginDay(int value) {
    continueLoginDay = value;
}
bool GameData::getBackGroundMusic() {
    return backGroundMusic;
}
// Sets the flag only. The caller starts or stops the music and calls Doflush to make the choice
// last.
void GameData::setBackGroundMusic(bool value) {
    backGroundMusic = value;
}
bool GameData::getSound() {
    return sound;
}
void GameData::setSound(bool value) {
    sound = value;
}

// Changes memory only; the stored state stays as it was until Doflush. Music and sound start
// switched on.
void GameData::reset() {
    data_lvl = 0;
    data_curr_lvl = 0;
    taskFinished = 1;
    highScore = 0;
    scoreList.clear();
    lastLoadDate.clear();
    continueLoginDay = 0;
    backGroundMusic = true;
    sound = true;
}

void GameData::Doflush() {
    // One commit, which the store keeps durably by itself: a kill mid-flush leaves all of
    // these or none (a first launch that kept "isFirstTime" without the switches would start
    // silent for good).
    eng::Settings::instance().setValues({
        {"isFirstTime", isFirstTime},
        {"taskFinished", taskFinished},
        {"highScore", highScore},
        {"lastLoadDate", lastLoadDate},
        {"continueLoginDay", continueLoginDay},
        {"backGroundMusic", backGroundMusic.load()},
        {"sound", sound},
        {"data_lvl", data_lvl},
        {"data_curr_lvl", data_curr_lvl},
    });
}

// Replaces all three members with a newly built catalogue; moving them out spares a copy of the
// level data.
void GameData::initLvl() {
    LevelCatalogue catalogue = LevelCatalogue::build();
    lvlData = std::move(catalogue.levels);
    tutorialLvl = std::move(catalogue.tutorial);
    strategyData = std::move(catalogue.strategy);
}

// Rebuilds the catalogue on every call, even when the index is then refused, so tutorialLvl and
// strategyData are replaced too. Valid indexes run from 0 to layoutCount - 1, and a caller must
// expect null for others.
std::shared_ptr<LevelModel> GameData::getLvlData(int index) {
    initLvl();
    if (index < 0 || index >= LevelCatalogue::layoutCount) {
        eng::log("GameData::getLvlData: no layout %i", index);
        return nullptr;
    }
    return lvlData[static_cast<std::size_t>(index)];
}

// The argument is ignored. What comes back is what the last initLvl stored, so initLvl or
// getLvlData has to run first.
std::shared_ptr<StrategyModel> GameData::getStrategyData(int) {
    return strategyData;
}

void GameData::showAd(int code) {
    eng::log("CommonUtils::showAd ");
    eng::log("CommonUtils::showAd2 ");
    // "(I)V" is the JNI signature of a method that takes one int and returns nothing; the lookup
    // needs name and signature to match the Java side.
    const auto method = eng::JavaBridge::getStaticMethodInfo(kActivityClass, "info", "(I)V");
    if (!method) {
        // Without the Java method the request is dropped after this line and the calling screen
        // carries on.
        eng::log("jni-java: payProp method not exist!");
        return;
    }
    eng::JavaBridge::callStaticVoidMethod(*method, code);
}

// The shift is relative to the node's present position, so a second call on the same node moves it
// again. At width 960 nothing moves; a share of 1 applies the whole difference and 0.5 half of it.
void GameData::AddNodeX(eng::Node* node, float share) {
    if (node == nullptr) {
        return;
    }
    const float extra = eng::Director::instance().getVisibleSize().width - kDesignWidth;
    node->setPositionX(node->getPositionX() + extra * share);
}

// Moves a point left by `shift` on narrow screens and returns it unchanged on others. The width is
// first scaled to a height of 540, so the proportions decide, not the pixel count.
eng::Vec2 GameData::get4sPoint(eng::Vec2 point, eng::Size size, int shift) {
    // Compared as a whole number without converting, so a zero height cannot overflow.
    const double scaledWidth = std::trunc(kDesignHeight / size.height * size.width);
    // Truncation lets a width of 850.9 still count as narrow. A zero height gives infinity or NaN,
    // which both fail this test, so the point stays where it is.
    if (scaledWidth <= kNarrowWidth) {
        return {point.x - static_cast<float>(shift), point.y};
    }
    return point;
}

// The three log texts of the exit request are kept in the GBK encoding, byte for byte.
void GameData::ExitGame() {
    // "()V" means no arguments and no result. When the activity has this method, leaving is handed
    // over to it and the director keeps running here.
    const auto method =
        eng::JavaBridge::getStaticMethodInfo(kActivityClass, "backButtonClicked", "()V");
    if (method) {
        // "jni:" and "this function exists"
        eng::log("jni:\xb4\xcb\xba\xaf\xca\xfd\xb4\xe6\xd4\xda");
        eng::JavaBridge::callStaticVoidMethod(*method);
        return;
    }
    // "jni:" and "this function does not exist"
    eng::log("jni:\xb4\xcb\xba\xaf\xca\xfd\xb2\xbb\xb4\xe6\xd4\xda");
    // "jni-java" and "function finished"
    eng::log("jni-java\xba\xaf\xca\xfd\xd6\xb4\xd0\xd0\xcd\xea\xb1\xcf");
    // Reached only if the Java method was not found; the game then ends itself through the engine.
    eng::Director::instance().end();
}
