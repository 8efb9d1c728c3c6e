#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Sprite.hpp"

#include <string>

namespace eng {
class HttpClient;
struct HttpResponse;
} // namespace eng

namespace lumbrix {

// A promoted app's icon: starts as a built-in picture and can be pointed at an icon URL.
// Downloaded icons are kept in the writable directory under a name made from the URL alone,
// so they survive restarts and are shared by every sprite asking for the same URL. Files
// under 5000 bytes are never shown.
class DtModel : public eng::Sprite {
public:
    // Smallest cache file that counts as a picture.
    static constexpr std::size_t kMinIconBytes = 5000;

    // The sprite showing the picture at `imagePath`; null when it cannot be loaded.
    [[nodiscard]] static eng::RefPtr<DtModel> create(const char* imagePath);
    ~DtModel() override;

    // Shows the cached picture of `url`, or the built-in picture while it is downloaded (a URL
    // holding a control character is refused with one line and never fetched).
    bool initNetPic(const std::string& url);
    [[nodiscard]] bool isExist(const std::string& url) const;
    // Writable directory + the URL up to its first character outside printable ASCII, without
    // "/", "\", ":" and "." + ".png" (when the whole URL contains ".png") or ".jpg".
    [[nodiscard]] std::string getImagePath(const std::string& url) const;
    void downloadImage(const std::string& url);
    void onDownloadCompleted(eng::HttpClient& client, const eng::HttpResponse* response);
    // Stores `body` as the cache file of `url` (a temporary file renamed into place, so a
    // crash never leaves a torn file under the final name). The path, or empty on failure.
    std::string saveImage(const std::string& body, const std::string& url);
    // Replaces every occurrence of `from`, searching again from the start after each
    // replacement; `to` must not contain `from`.
    static std::string& replace_all(std::string& s, const std::string& from, const std::string& to);

    // The built-in picture shown while no icon is usable.
    std::string localPic;
    // The URL most recently given to initNetPic.
    std::string netPicUrl;

private:
    // getImagePath without its log line.
    [[nodiscard]] static std::string cachePathOf(const std::string& url);
    // Shows the cached file at `path` when it is big enough and decodes (at once when its
    // texture is loaded, else from a later frame); true.
    bool showFileIfUsable(const std::string& path, std::size_t size);
    // Shows the built-in picture (when it loads); true.
    bool showBuiltIn();
    // Takes the texture with a rectangle covering all of it; place, scale and actions stay.
    bool showWhole(const eng::RefPtr<eng::Texture>& texture);
};

} // namespace lumbrix
