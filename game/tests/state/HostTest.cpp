// Calls into the Java host and the layout services every screen uses.
#include "TestSupport.hpp"
#include "eng/JavaBridge.hpp"
#include "state/GameData.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using statetest::LineCapture;

class HostTest : public ::testing::Test {
protected:
    void TearDown() override { eng::JavaBridge::setHost(nullptr); }
    static void useHost(const char* json) {
        auto host = eng::parseScriptedJavaHost(json);
        ASSERT_NE(host, nullptr);
        eng::JavaBridge::setHost(std::move(host));
    }
};

TEST_F(HostTest, AdvertisementWithoutHostMethodOnlyLogs) {
    LineCapture log(LineCapture::Source::Log);
    LineCapture trace(LineCapture::Source::Trace);
    GameData::showAd(1001);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"CommonUtils::showAd ", "CommonUtils::showAd2 ",
                                        "jni-java: payProp method not exist!"}));
    EXPECT_EQ(trace.lines(), std::vector<std::string>{
                                 "java missing com/tarvolen/lumbrix/LumbrixActivity.info(I)V"});
}

TEST_F(HostTest, AdvertisementCodeReachesTheHost) {
    useHost(R"({"methods": [{"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "info",
                "signature": "(I)V"}]})");
    LineCapture log(LineCapture::Source::Log);
    LineCapture trace(LineCapture::Source::Trace);
    GameData::showAd(1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"CommonUtils::showAd ", "CommonUtils::showAd2 "}));
    EXPECT_EQ(trace.lines(),
              std::vector<std::string>{"java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1"});
}

TEST(LayoutServices, NarrowScreensShiftThePoint) {
    const struct {
        float width, height;
        bool shifted;
    } cases[] = {
        {960, 540, false},                       // 960 wide at a height of 540
        {720, 540, true},                        // 720
        {1280, 800, false},                      // 864
        {1024, 768, true},                       // 720
        {850, 540, true},                        // exactly 850
        {851, 540, false},   {1700, 1080, true}, // 850 after scaling
        {1702, 1080, false},                     // 851 after scaling
        {960, 0, false},                         // no height: left alone
    };
    for (const auto& c : cases) {
        const eng::Vec2 got = GameData::get4sPoint({300, 200}, {c.width, c.height}, 50);
        EXPECT_EQ(got, (c.shifted ? eng::Vec2{250, 200} : eng::Vec2{300, 200}))
            << c.width << " x " << c.height;
    }
}

} // namespace
