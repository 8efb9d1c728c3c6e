/*
 * Runs a real battle scene without a window, so tests can drive it by touches and frames. A test
 * calls play first, since the other battle helpers work on the layer it stores in the fixture.
 * Gestures go in through the headless driver, and time passes only as the driver steps. Engine
 * output can be gathered alongside by a sink that appends each line to a vector.
 */
#include "BattleFixture.hpp"

#include <algorithm>
#include <eng/base/Log.hpp>
#include <eng/base/Trace.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <eng/core/Scene.hpp>

namespace battletest {

// Turns screen points into stored ones: a pen at (150, 400) is kept as (100, 120).
std::shared_ptr<LevelModel> makeLayout(std::initializer_list<PenSpec> pens,
                                       std::initializer_list<int> teams) {
    auto level = std::make_shared<LevelModel>(90, static_cast<int>(pens.size()),
                                              static_cast<int>(teams.size()));
    std::size_t k = 0;
    for (int team : teams) {
        level->teams[k++] = team;
    }
    std::size_t j = 0;
    for (const PenSpec& p : pens) {
        level->balls[j++] = std::make_unique<Ball>(p.x - 50, 520 - p.y, p.owner, p.size, p.score);
    }
    return level;
}

// The sink holds a raw pointer to this object, so the destructor must unhook it before the lines
// go away.
Lines::Lines(Source source) : source_(source) {
    if (source_ == Source::Log) {
        eng::setLogSink(&Lines::collect, this);
    } else {
        eng::setTraceSink(&Lines::collect, this);
    }
}

Lines::~Lines() {
    if (source_ == Source::Log) {
        eng::setLogSink(nullptr, nullptr);
    } else {
        eng::setTraceSink(nullptr, nullptr);
    }
}

long Lines::count(const std::string& line) const {
    return std::count(lines_.begin(), lines_.end(), line);
}

long Lines::countStartingWith(const std::string& prefix) const {
    return std::count_if(lines_.begin(), lines_.end(),
                         [&prefix](const std::string& l) { return l.starts_with(prefix); });
}

void Lines::collect(const std::string& line, void* self) {
    static_cast<Lines*>(self)->lines_.push_back(line);
}

void BattleTest::SetUp() {
    auto view = eng::GLView::create("battle test");
    ASSERT_TRUE(view);
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    eng::Director::instance().setOpenGLView(view);
}

void BattleTest::TearDown() {
    battle = nullptr;
    eng::Director::instance().reset();
}

// Finds the battle layer by casting the scene's children, then runs one frame so the scene is live
// before the test touches it.
Lumbrix& BattleTest::play(int level, std::shared_ptr<LevelModel> layout) {
    auto scene = Lumbrix::createScene(level, std::move(layout));
    for (const auto& child : scene->getChildren()) {
        if (auto layer = eng::refCast<Lumbrix>(child)) {
            battle = layer;
        }
    }
    eng::Director::instance().runWithScene(scene);
    driver.step();
    return *battle;
}

void BattleTest::freezeTimers() {
    battle->unschedule(Lumbrix::kTimerGrowth);
    battle->unschedule(Lumbrix::kTimerShrink);
    battle->unschedule(Lumbrix::kTimerEnemy);
}

eng::Vec2 BattleTest::at(int pen) const {
    return battle->convertToWorldSpace(battle->getPen(pen)->getPosition());
}

// Needs at least one pen. {0, 1, 2} presses on 0, moves to 1 and 2 and lifts on 2; a single pen
// gives a plain tap.
void BattleTest::gesture(std::initializer_list<int> pens) {
    const int* it = pens.begin();
    driver.touchDown(at(*it));
    for (++it; it != pens.end(); ++it) {
        driver.touchMove(at(*it));
    }
    driver.touchUp(at(*(pens.end() - 1)));
}

// Tests before stepping, so a condition already met costs no frame; the last check covers the
// final step.
bool BattleTest::advanceUntil(const std::function<bool()>& done, float maxSeconds) {
    for (float t = 0; t < maxSeconds; t += eng::HeadlessDriver::kFrame) {
        if (done()) {
            return true;
        }
        driver.step();
    }
    return done();
}

void BattleTest::settleFlocks() {
    EXPECT_TRUE(advanceUntil([this] { return battle->getWalkingFlocks().empty(); }, 30.0f));
}

} // namespace battletest
