#include "promo/DtModel.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/HttpClient.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace lumbrix {

namespace {

// URLs of three characters or fewer name nothing worth asking for.
constexpr std::size_t kShortestUrl = 4;

constexpr const char* kPngMark = ".png";
constexpr const char* kPngEnding = ".png";
constexpr const char* kJpgEnding = ".jpg";

// strerror shares one buffer between threads; this does not.
std::string lastError() {
    return std::generic_category().message(errno);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Temporary icon files: the prefix and mkstemp's six random characters.
constexpr std::string_view kTempPrefix = ".icon-";
constexpr std::size_t kTempNameLength = kTempPrefix.size() + 6;
// Older than this, a temporary file is no longer being written by anyone: a save is written
// and renamed within one call, here or in another game running on the same folder.
constexpr auto kStaleTemp = std::chrono::minutes(1);

// A kill between creating a temporary file and renaming it leaves the file behind; the first
// use of the cache in a folder removes those.
void removeStaleTemporaries(const std::string& dir) {
    static std::string swept;
    if (swept == dir) {
        return;
    }
    swept = dir;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != kTempNameLength || !name.starts_with(kTempPrefix) ||
            !entry.is_regular_file(ec) || now - entry.last_write_time(ec) < kStaleTemp) {
            continue;
        }
        if (std::filesystem::remove(entry.path(), ec)) {
            eng::log("DtModel: removed %s, left by an interrupted save", entry.path().c_str());
        }
    }
}

// The size on disk, without reading the file on the main thread; 0 when it cannot be known.
std::size_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

// Writes all of `bytes` to a fresh file in `dir` and renames it to `path`. The temporary
// name is short, so only the final name can be refused for its length.
bool writeThenRename(const std::string& dir, const std::string& path, const std::string& bytes) {
    std::string temp = dir + std::string(kTempPrefix) + "XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        eng::log("DtModel::saveImage cannot create a file in %s: %s", eng::logText(dir).c_str(),
                 lastError().c_str());
        return false;
    }
    bool ok = false;
    {
        std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "wb"));
        if (!file) {
            close(fd);
        } else {
            ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                 std::fflush(file.get()) == 0 && fsync(fd) == 0;
        }
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        return true;
    }
    eng::log("DtModel::saveImage cannot write %s: %s", eng::logText(path).c_str(),
             lastError().c_str());
    std::remove(temp.c_str());
    return false;
}

} // namespace

eng::RefPtr<DtModel> DtModel::create(const char* imagePath) {
    if (imagePath == nullptr) {
        return nullptr;
    }
    return eng::createWith<DtModel>(&eng::Sprite::initWithFile, std::string(imagePath));
}

DtModel::~DtModel() = default;

// Each search restarts at the front, so matches formed by an earlier replacement go too: removing
// "ab" from "aabb" leaves nothing. `to` must not contain `from`, or the loop would never end.
std::string& DtModel::replace_all(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return s;
    }
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from)) {
        s.replace(at, from.size(), to);
    }
    return s;
}

std::string DtModel::getImagePath(const std::string& url) const {
    std::string path = cachePathOf(url);
    eng::log("getImagePath=%s", eng::logText(path).c_str());
    return path;
}

std::string DtModel::cachePathOf(const std::string& url) {
    // Only what a file name may hold everywhere (a page's file system too): the URL up to its
    // first character outside printable ASCII. The ending still comes from the whole URL.
    const auto invalid = std::find_if(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f;
    });
    std::string name(url.begin(), invalid);
    const bool png = url.find(kPngMark) != std::string::npos;
    for (const char* drop : {"/", "\\", ":", "."}) {
        replace_all(name, drop, "");
    }
    // The writable directory always ends in its separator.
    return eng::FileUtils::instance().writablePath() + name + (png ? kPngEnding : kJpgEnding);
}

bool DtModel::isExist(const std::string& url) const {
    return eng::FileUtils::instance().isFileExist(getImagePath(url));
}

bool DtModel::showFileIfUsable(const std::string& path, std::size_t size) {
    if (size < kMinIconBytes) {
        return true;
    }
    // No download brings more (the HTTP client stops there): a bigger file in the cache's
    // place was put there otherwise, and is not read into memory.
    if (size > eng::HttpClient::kDefaultMaxBodyBytes) {
        eng::log("DtModel: %s holds %zu bytes, more than an icon download brings; not shown",
                 eng::logText(path).c_str(), size);
        return true;
    }
    auto& textures = eng::TextureCache::instance();
    if (auto texture = textures.getTextureForKey(path)) {
        return showWhole(texture);
    }
    // Pictures from the network decode on the loader thread, so that no frame waits for
    // them; the icon shows from the frame that receives the texture, if it is still wanted.
    textures.addImageAsync(
        path,
        [self = eng::RefPtr<DtModel>(this), path](const eng::RefPtr<eng::Texture>& texture) {
            if (texture && cachePathOf(self->netPicUrl) == path) {
                self->showWhole(texture);
            }
        },
        eng::kDownloadImageLimits);
    return true;
}

bool DtModel::showWhole(const eng::RefPtr<eng::Texture>& texture) {
    return initWithTexture(texture, eng::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                              static_cast<float>(texture->getPixelsHigh())));
}

bool DtModel::showBuiltIn() {
    eng::RefPtr<eng::Texture> builtIn;
    if (!localPic.empty()) {
        builtIn = eng::TextureCache::instance().addImage(localPic);
    }
    return builtIn ? showWhole(builtIn) : true;
}

bool DtModel::initNetPic(const std::string& url) {
    eng::log("DtModel::initNetPic=%s", eng::logText(url).c_str());
    netPicUrl = url;
    // A URL never holds a control character: one that does is the server's mistake or worse.
    const auto control = std::find_if(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
    });
    if (control != url.end()) {
        eng::log("DtModel: the icon URL holds a control character (byte %zu); not fetched",
                 static_cast<std::size_t>(control - url.begin()));
        return showBuiltIn();
    }
    removeStaleTemporaries(eng::FileUtils::instance().writablePath());
    if (isExist(url)) {
        const std::string path = getImagePath(url);
        const std::size_t size = fileSize(path);
        eng::log("exit.size=%i", static_cast<int>(size));
        return showFileIfUsable(path, size);
    }
    downloadImage(url);
    return showBuiltIn();
}

void DtModel::downloadImage(const std::string& url) {
    if (url.size() < kShortestUrl) {
        return;
    }
    // An icon comes over the web or not at all (a page would take a relative URL from its
    // own site, a javascript: one from nowhere good).
    if (!eng::HttpClient::fetches(url)) {
        eng::log("DtModel: the icon URL is not http or https; not fetched");
        return;
    }
    // The request keeps this sprite alive until its reply has been handled.
    auto request = std::make_shared<eng::HttpRequest>(
        url, std::string(),
        [self = eng::RefPtr<DtModel>(this)](eng::HttpClient& client,
                                            const eng::HttpResponse& response) {
            self->onDownloadCompleted(client, &response);
        });
    eng::HttpClient::instance().send(std::move(request));
}

void DtModel::onDownloadCompleted(eng::HttpClient&, const eng::HttpResponse* response) {
    if (response == nullptr) {
        return;
    }
    eng::log("response code: %d", static_cast<int>(response->responseCode));
    if (!response->succeeded) {
        eng::log("response failed");
        eng::log("error buffer: %s", eng::logText(response->errorBuffer).c_str());
        return;
    }
    // Saved under the URL that was asked for, even when the sprite wants another one now.
    const std::string path =
        saveImage(std::string(response->body.begin(), response->body.end()), response->url);
    if (path.empty()) {
        return;
    }
    const std::size_t size = fileSize(path);
    eng::log("onDownloadCompleted.size=%i", static_cast<int>(size));
    if (response->url != netPicUrl) {
        eng::log("DtModel: %s is no longer wanted here; kept in the cache only",
                 eng::logText(response->url).c_str());
        return;
    }
    showFileIfUsable(path, size);
}

std::string DtModel::saveImage(const std::string& body, const std::string& url) {
    std::string path = getImagePath(url);
    const std::string dir = eng::FileUtils::instance().writablePath();
    removeStaleTemporaries(dir);
    if (!writeThenRename(dir, path, body)) {
        return {};
    }
    return path;
}

} // namespace lumbrix
