// The screens' pictures loaded ahead from launch on, once frames are drawn: in the texture
// cache before the screen that shows them is built (a run that draws no frame, a headless
// script, loads nothing ahead), and a picture that cannot be read costs one log line and
// nothing else.

#include "InProcess.hpp"
#include "app/AppDelegate.hpp"
#include "app/ScreenPreload.hpp"
#include "assets/AssetNames.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/core/UILoader.hpp"

#include <array>
#include <string>

namespace {

namespace assets = lumbrix::assets;

class ScreenPreloadTest : public screens_test::InProcess {
protected:
    void SetUp() override {
        InProcess::SetUp();
        eng::TextureCache::instance().waitForAsyncLoads();
        eng::TextureCache::instance().removeAllTextures(); // nothing left from other tests
    }
};

TEST_F(ScreenPreloadTest, LaunchLoadsTheNextScreensPicturesBeforeTheyAreBuilt) {
    AppDelegate app;
    ASSERT_TRUE(app.launch());
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.waitForAsyncLoads();
    const auto groupsPictures = eng::UILoader::picturesOf(assets::kLayoutGroups);
    ASSERT_FALSE(groupsPictures.empty());
    EXPECT_EQ(cache.getTextureForKey(assets::kField), nullptr) << "loaded before a frame";

    eng::Director::instance().drawFrame(); // as a window draws its first frame
    cache.waitForAsyncLoads();
    for (const std::string& picture : groupsPictures) {
        EXPECT_NE(cache.getTextureForKey(picture), nullptr) << picture;
    }
    for (const char* picture : {assets::kLevelBackground, assets::kField, assets::kSheepSheet}) {
        EXPECT_NE(cache.getTextureForKey(picture), nullptr) << picture;
    }
    const eng::RefPtr<eng::Texture> background = cache.getTextureForKey(groupsPictures.front());

    // The groups screen, reached by its button, is built from the textures loaded ahead.
    std::string error;
    ASSERT_TRUE(driver_.runLine("tap #102", error)) << error;
    driver_.advance(2.0f);
    ASSERT_EQ(running(), "LevelLayer");
    EXPECT_EQ(cache.getTextureForKey(groupsPictures.front()), background);
}

TEST_F(ScreenPreloadTest, AMissingPictureOrLayoutCostsOneLogLineEach) {
    const std::array<const char*, 2> layouts = {"ui/missing.json", assets::kLayoutWin};
    const std::array<const char*, 2> pictures = {"ui/missing.png", assets::kLevelLocked};
    preloadScreenPictures(layouts, pictures);
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.startLoadingAhead();
    cache.waitForAsyncLoads();

    EXPECT_EQ(log_, (std::vector<std::string>{"layout ui/missing.json: file not found",
                                              "Get data from file(ui/missing.png) failed!"}));
    EXPECT_EQ(cache.getTextureForKey("ui/missing.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey(assets::kLevelLocked), nullptr);
    for (const std::string& picture : eng::UILoader::picturesOf(assets::kLayoutWin)) {
        EXPECT_NE(cache.getTextureForKey(picture), nullptr) << picture;
    }
}

} // namespace
