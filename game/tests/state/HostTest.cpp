// Calls into the Java host and the layout services every screen uses.
#include "TestSupport.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/Node.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "state/GameData.hpp"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

using statetest::LineCapture;

// Checks GameData's calls out to a Java host and two of its layout helpers by what they leave
// behind: log lines, trace lines, the director's end request and point or node positions. The
// fixture's tests install a scripted host described in JSON or run with none, and a LineCapture
// made before the call collects its output. Whether the host declares the wanted method decides
// which path an exit or advertisement call takes. The layout tests need no host: one gives the
// shared director an offscreen view, the other passes the screen size as an argument.
class HostTest : public ::testing::Test {
protected:
    // The host belongs to the bridge, not to the fixture, so it is removed here; the tests that
    // expect a missing method rely on starting without one.
    void TearDown() override { eng::JavaBridge::setHost(nullptr); }
    static void useHost(const char* json) {
        auto host = eng::parseScriptedJavaHost(json);
        // A failure here leaves only this helper, so the test body still runs, without the new
        // host.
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
    // The trailing 1 is the code given to showAd, passed as the single int of (I)V.
    EXPECT_EQ(trace.lines(),
              std::vector<std::string>{"java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1"});
}

// The GBK bytes of a text written here in UTF-8.
std::string gbk(const std::string& utf8) {
    // The target encoding comes first, the source second.
    iconv_t convert = iconv_open("GBK", "UTF-8");
    // iconv_open's failure value is (iconv_t)-1.
    if (convert == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr)
        ADD_FAILURE() << "no GBK converter";
        return {};
    }
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    // Only -1 means failure; the text converted up to that point is still returned, after the test
    // has been marked as failed.
    if (iconv(convert, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << "cannot convert " << utf8;
    }
    iconv_close(convert);
    // iconv lowers toLeft by the bytes it writes, so the difference is the length of the result.
    // "jni:此函数存在" is 19 bytes in UTF-8 and gets 38 bytes of room; GBK fills 14, leaving 24 to cut
    // off.
    out.resize(out.size() - toLeft);
    return out;
}

TEST_F(HostTest, ExitWithTheHostMethodLeavesTheDecisionToTheHost) {
    useHost(R"({"methods": [{"class": "com/tarvolen/lumbrix/LumbrixActivity",
                "name": "backButtonClicked", "signature": "()V"}]})");
    // The director is shared, so an end request left by an earlier test would spoil the last
    // check.
    eng::Director::instance().reset();
    LineCapture log(LineCapture::Source::Log);
    LineCapture trace(LineCapture::Source::Trace);
    GameData::ExitGame();
    EXPECT_EQ(log.lines(), std::vector<std::string>{gbk("jni:此函数存在")});
    EXPECT_EQ(trace.lines(), std::vector<std::string>{
                                 "java com/tarvolen/lumbrix/LumbrixActivity.backButtonClicked()V"});
    EXPECT_FALSE(eng::Director::instance().isEndRequested());
}

TEST_F(HostTest, ExitWithoutTheHostMethodEndsTheApp) {
    eng::Director::instance().reset();
    LineCapture log(LineCapture::Source::Log);
    GameData::ExitGame();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{gbk("jni:此函数不存在"), gbk("jni-java函数执行完毕")}));
    EXPECT_TRUE(eng::Director::instance().isEndRequested());
    eng::Director::instance().reset();
}

// The expected moves are (width - 960) * share at a height of 540: (1080 - 960) * 0.5 = 60, and
// (720 - 960) * 0.5 = -120, so a narrower window moves the node left. The y coordinate must stay
// as it was.
TEST(LayoutServices, NodesMoveByTheirShareOfTheExtraWidth) {
    const struct {
        int width;     // window pixels at a height of 540
        float movedBy; // share 0.5
    } cases[] = {{1080, 60.0f}, {720, -120.0f}, {960, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.width) + " x 540");
        eng::Director& director = eng::Director::instance();
        director.reset();
        director.setOpenGLView(eng::GLView::createOffscreen("state test", c.width, 540));
        auto node = eng::Node::create();
        node->setPosition(100.0f, 70.0f);
        GameData::AddNodeX(node.get(), 0.5f);
        EXPECT_EQ(node->getPosition(), (eng::Vec2{100.0f + c.movedBy, 70.0f}));
    }
    eng::Director::instance().reset();
}

// The width is scaled to a height of 540 before it is compared: 1280 x 800 gives 1280 * 540 / 800
// = 864, which is wide enough. Up to and including 850 the point moves left by the given 50, from
// x 300 to 250.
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
