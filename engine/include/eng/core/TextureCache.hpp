#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Texture.hpp"
#include "eng/platform/Image.hpp"

#include <functional>
#include <memory>
#include <string>

namespace eng {

// One texture per picture file, keyed by its full path (FileUtils::fullPathForFilename), so
// every sprite naming the same file shares it.
class TextureCache {
public:
    static TextureCache& instance();

    // Loads (or finds) the picture. Null, after one log line, when it cannot be read or decoded
    // or is larger than `limits` (pictures from the network take kDownloadImageLimits).
    [[nodiscard]] RefPtr<Texture> addImage(const std::string& path,
                                           const ImageLimits& limits = kAssetImageLimits);
    // Reads and decodes on the loader thread; `done` is called on the main thread (from
    // the frame loop) with the texture or null. A cached picture calls back at the next frame.
    // Without `done` the picture only goes into the cache: a screen built later finds it.
    void addImageAsync(const std::string& path, std::function<void(RefPtr<Texture>)> done,
                       const ImageLimits& limits = kAssetImageLimits);
    // A picture a screen will want: loaded as addImageAsync without `done` does, once frames
    // are drawn (startLoadingAhead). A run that draws none, a headless script between its
    // screenshots, never waits on a picture, so until then it is only noted.
    void loadAhead(const std::string& path);
    // The director, when it draws a frame: the pictures noted go to the loader thread.
    void startLoadingAhead();
    [[nodiscard]] RefPtr<Texture> getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();

    // Main thread, once a frame (the director does it): delivers finished async loads.
    void processAsyncLoads();
    // Blocks until every async load queued so far is decoded, then delivers them (tests).
    void waitForAsyncLoads();
    // Whether an async load is queued, decoding or not yet delivered.
    [[nodiscard]] bool hasPendingAsyncLoads() const;
    // Stops and joins the loader thread, drops the loads not yet delivered (their callbacks
    // are not called) and every texture. The next async load starts the thread again.
    void shutdown();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache();
    ~TextureCache();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
