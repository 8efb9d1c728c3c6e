#pragma once

#include "battle/Lumbrix.hpp"
#include "state/LevelModel.hpp"

#include <ctime>
#include <eng/base/RefPtr.hpp>
#include <eng/base/Vec2.hpp>
#include <eng/core/HeadlessDriver.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace battletest {

inline constexpr std::time_t kEpoch = 1700000000;

// A pen of a test layout, placed by its point on the screen (the layout stores x - 50 and
// 520 - y).
struct PenSpec {
    float x;
    float y;
    int owner;
    int size;
    int score;
};

[[nodiscard]] std::shared_ptr<LevelModel> makeLayout(std::initializer_list<PenSpec> pens,
                                                     std::initializer_list<int> teams);

// Collects the engine's log or trace lines while it lives.
class Lines {
public:
    enum class Source { Log, Trace };
    explicit Lines(Source source);
    ~Lines();
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    [[nodiscard]] const std::vector<std::string>& all() const { return lines_; }
    [[nodiscard]] long count(const std::string& line) const;
    [[nodiscard]] long countStartingWith(const std::string& prefix) const;

private:
    static void collect(const std::string& line, void* self);
    Source source_;
    std::vector<std::string> lines_;
};

// A battle scene running in the headless director.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the battle of a level number, on the catalogue's layout or on one of the test's.
    Lumbrix& play(int level, std::shared_ptr<LevelModel> layout = nullptr);
    // Stops growth, shrink and the enemy teams, so counts change only by the test's doing.
    void freezeTimers();
    // Where pen i stands on the screen.
    [[nodiscard]] eng::Vec2 at(int pen) const;
    // A finger down on the first pen, over the next ones, up on the last.
    void gesture(std::initializer_list<int> pens);
    // Advances frame by frame until `done` or the time is up; true when `done`.
    bool advanceUntil(const std::function<bool()>& done, float maxSeconds);
    // Lets every walking flock arrive.
    void settleFlocks();

    eng::HeadlessDriver driver;
    eng::RefPtr<Lumbrix> battle; // kept so the layer can be read after its scene is gone
};

} // namespace battletest
