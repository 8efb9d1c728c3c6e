#include "app/ScreenPreload.hpp"

#include "assets/AssetNames.hpp"
#include "eng/TextureCache.hpp"
#include "eng/UILoader.hpp"

#include <string>

void preloadScreenPictures(std::span<const char* const> layouts,
                           std::span<const char* const> pictures) {
#ifdef __EMSCRIPTEN__
    // A page has one thread: loading ahead would only move the decoding before the first frame.
    (void)layouts;
    (void)pictures;
#else
    eng::TextureCache& cache = eng::TextureCache::instance();
    for (const char* layout : layouts) {
        for (const std::string& picture : eng::UILoader::picturesOf(layout)) {
            cache.addImageAsync(picture, nullptr);
        }
    }
    for (const char* picture : pictures) {
        cache.addImageAsync(picture, nullptr);
    }
#endif
}

void preloadScreenPictures() {
    preloadScreenPictures(lumbrix::assets::kScreenLayouts, lumbrix::assets::kScreenPictures);
}
