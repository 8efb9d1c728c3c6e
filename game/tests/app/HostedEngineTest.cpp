// The engine as a host runs it, without a JVM, so that the sanitizers see every thread: host
// threads beside the engine's, the engine stopped and started while the host's music calls
// come from a thread of their own, and a game that has ended itself.
#include "app/HostedEngine.hpp"

#include "../state/TestSupport.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "state/SoundManager.hpp"

#include <SDL_thread.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using statetest::LineCapture;
using namespace std::chrono_literals;

constexpr int kWidth = 960;
constexpr int kHeight = 540;

class HostedEngine : public ::testing::Test {
protected:
    hosted::StartRequest request(const std::string& folder = "data") const {
        hosted::StartRequest r;
        r.assetsDir = LUMBRIX_SOURCE_ASSETS;
        r.dataDir = dir_.path() + folder;
        r.width = kWidth;
        r.height = kHeight;
        r.epoch = 1710504000; // 2024-03-15
        return r;
    }
    void TearDown() override {
        if (hosted::isRunning()) {
            hosted::stop(true);
        }
    }

private:
    statetest::TempDir dir_;
};

std::string thisThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

std::size_t entriesIn(const char* folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++n;
    }
    return n;
}

TEST_F(HostedEngine, OtherThreadsHaveTheirInputQueuedAndTheRestRefusedOnce) {
    LineCapture log(LineCapture::Source::Log);
    ASSERT_TRUE(hosted::start(request()));
    // A host that answers the exit request, so that random back keys never end the game.
    eng::JavaBridge::setHost(eng::parseScriptedJavaHost(
        R"({"methods": [{"class": "com/tarvolen/lumbrix/LumbrixActivity",
                         "name": "backButtonClicked", "signature": "()V"}]})"));
    std::atomic<bool> done{false};
    std::atomic<int> dropped{0};
    std::vector<std::thread> hosts;
    hosts.reserve(4);
    for (int t = 0; t < 4; ++t) {
        hosts.emplace_back([&done, &dropped, t] {
            const std::string name = "host-" + std::to_string(t);
            pthread_setname_np(pthread_self(), name.c_str());
            std::mt19937 random(static_cast<unsigned>(t));
            while (!done.load()) {
                switch (random() % 5) {
                case 0:
                    hosted::touch(static_cast<int>(random() % 4),
                                  static_cast<float>(random() % kWidth),
                                  static_cast<float>(random() % kHeight));
                    break;
                case 1:
                    EXPECT_TRUE(hosted::step(1)); // refused, and the game runs
                    break;
                case 2:
                    // Queued; or dropped, said in the log, when the queue is full (a slow
                    // machine, a sanitizer build, can let the hosts fill it before a step).
                    dropped += hosted::keyBack() ? 0 : 1;
                    break;
                case 3:
                    EXPECT_FALSE(hosted::dumpScene().has_value());
                    break;
                default:
                    hosted::log("a host line");
                    break;
                }
                std::this_thread::sleep_for(200us);
            }
        });
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    bool running = true;
    for (const auto end = std::chrono::steady_clock::now() + 2s;
         running && std::chrono::steady_clock::now() < end;) {
        running = hosted::step(1);
        const auto drawn = hosted::draw(kWidth, kHeight, false, 64);
        running = running && drawn.has_value();
        if (running) {
            hosted::copyPixels(*drawn, pixels.data(), kWidth);
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(running);
    done = true;
    for (std::thread& host : hosts) {
        host.join();
    }
    EXPECT_TRUE(hosted::step(60));
    for (int t = 0; t < 4; ++t) {
        for (const char* call : {"nativeStep", "nativeDumpScene"}) {
            const std::string line = std::string("EngineBridge.") + call +
                                     ": called on thread \"host-" + std::to_string(t) +
                                     "\", which is not the engine's thread \"" + thisThreadName() +
                                     "\"; refused (said once for this thread)";
            EXPECT_EQ(log.count(line), 1) << line;
        }
    }
    EXPECT_GT(log.count("a host line"), 0);
    if (dropped.load() > 0) {
        EXPECT_GE(log.count("EngineBridge: 1024 inputs are waiting for the engine's thread to "
                            "step; more are dropped until it does"),
                  1);
    }
    EXPECT_TRUE(hosted::stop());
}

TEST_F(HostedEngine, StopsAndStartsAgainWhileTheHostsMusicCallsComeFromItsOwnThread) {
    std::atomic<bool> done{false};
    std::thread music([&done] {
        for (int i = 0; !done.load(); ++i) {
            SoundManager::sharedSoundManager()->controlSound(i % 2); // what ControlSound does
            std::this_thread::sleep_for(100us);
        }
    });
    std::size_t threads = 0;
    std::size_t descriptors = 0;
    for (int cycle = 0; cycle < 8; ++cycle) {
        ASSERT_TRUE(hosted::start(request(cycle % 2 == 0 ? "a" : "b"))) << cycle;
        EXPECT_TRUE(hosted::step(30));
        EXPECT_TRUE(hosted::stop());
        if (cycle == 0) {
            threads = entriesIn("/proc/self/task");
            descriptors = entriesIn("/proc/self/fd");
        }
        EXPECT_EQ(entriesIn("/proc/self/task"), threads) << cycle;
        EXPECT_EQ(entriesIn("/proc/self/fd"), descriptors) << cycle;
    }
    done = true;
    music.join();
}

TEST_F(HostedEngine, AGameThatEndedItselfTakesNoMoreInput) {
    ASSERT_TRUE(hosted::start(request()));
    EXPECT_TRUE(hosted::step(30));
    // The home screen's back key asks the host to leave; without one the game ends.
    EXPECT_TRUE(hosted::keyBack());
    EXPECT_FALSE(hosted::step(1));
    const std::optional<std::string> before = hosted::dumpScene();
    hosted::touch(hosted::kTouchDown, 480, 318); // the play button
    hosted::touch(hosted::kTouchUp, 480, 318);
    EXPECT_FALSE(hosted::keyBack());
    EXPECT_FALSE(hosted::step(60));
    EXPECT_EQ(hosted::dumpScene(), before);
    EXPECT_TRUE(hosted::stop());
}

TEST_F(HostedEngine, OnlyTheEnginesThreadStopsItUnlessThatThreadHasEnded) {
    LineCapture log(LineCapture::Source::Log);
    std::thread owner([this] {
        ASSERT_TRUE(hosted::start(request()));
        // A thread that started the engine and ends without stopping it leaves SDL's state
        // for the thread (its error text) behind, which only SDL's own threads free.
        SDL_TLSCleanup();
    });
    owner.join();
    EXPECT_FALSE(hosted::stop());
    EXPECT_TRUE(hosted::isRunning());
    EXPECT_TRUE(hosted::stop(true)); // the host knows the engine's thread is gone
    EXPECT_FALSE(hosted::isRunning());
    ASSERT_TRUE(hosted::start(request()));
    EXPECT_TRUE(hosted::stop());
}

} // namespace
