/*
 * Passes touch types -1 to 4 to acceptClick while the engine's log is caught in memory, and checks
 * that type 2 alone is accepted and logged.
 */
#include "ui/ScreenPattern.hpp"

#include "eng/base/Log.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        eng::setLogToStderr(false);
        eng::setLogSink([](const std::string& line,
                           void* user) { static_cast<LogCapture*>(user)->lines.push_back(line); },
                        this);
    }
    ~LogCapture() {
        eng::setLogSink(nullptr, nullptr);
        eng::setLogToStderr(true);
    }
    // The sink holds this object's address, and a copy's destructor would unhook it while the
    // first still captures.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

TEST(AcceptClick, OnlyTouchEndedActsAndLogsTheClassFirst) {
    struct Case {
        int type;
        bool accepted;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false},
                         Case{-1, false}, Case{4, false}}) {
        // Fresh for each type, so lines left by an accepted click cannot count towards the next.
        LogCapture log;
        EXPECT_EQ(lumbrix::acceptClick(c.type, "HomeLayer"), c.accepted) << c.type;
        // A refused type must leave no line at all.
        const std::vector<std::string> expected =
            c.accepted ? std::vector<std::string>{"HomeLayer>>>>>>>>>>>>>>>>>> click"}
                       : std::vector<std::string>{};
        EXPECT_EQ(log.lines, expected) << c.type;
    }
}

} // namespace
