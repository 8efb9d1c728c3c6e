#include "app/ScreenPreload.hpp"

#include "assets/AssetNames.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/core/UILoader.hpp"
#include "eng/platform/Audio.hpp"

#include <algorithm>
#include <array>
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
            cache.loadAhead(picture);
        }
    }
    for (const char* picture : pictures) {
        cache.loadAhead(picture);
    }
#endif
}

void preloadScreenPictures() {
    preloadScreenPictures(lumbrix::assets::kScreenLayouts, lumbrix::assets::kScreenPictures);
}

void preloadEffects() {
    // The music is kept decoded by the audio engine itself; the effects are the rest.
    std::array<const char*, lumbrix::assets::kSounds.size()> effects{};
    const auto end = std::copy_if(lumbrix::assets::kSounds.begin(), lumbrix::assets::kSounds.end(),
                                  effects.begin(), [](const char* file) {
                                      return file != lumbrix::assets::kMusicMenu &&
                                             file != lumbrix::assets::kMusicBattle;
                                  });
    eng::Audio::instance().loadEffectsAhead(
        {effects.data(), static_cast<std::size_t>(end - effects.begin())});
}
