#include "eng/core/TextureCache.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Image.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

struct TextureCache::Impl {
    struct Job {
        std::string key;
        std::function<void(RefPtr<Texture>)> done;
        ImageLimits limits = kAssetImageLimits;
        RefPtr<Texture> texture; // null when the picture could not be read or decoded
    };
    std::unordered_map<std::string, RefPtr<Texture>> textures;
    // Pictures to load ahead, until frames are drawn (main thread only).
    std::vector<std::string> ahead;
    bool loadingAhead = false;

    // A file as it was when it failed to decode: the same file fails the same way, so it is
    // tried once a run and logged once; a file that changes since is tried again.
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& key) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(key, ec);
        const auto written =
            ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(key, ec);
        if (ec || size == 0) {
            return std::nullopt; // missing or empty: the file reader says so each time
        }
        return Stamp{size, written};
    }
    std::unordered_map<std::string, Stamp> failed; // under `mutex`: the loader thread adds

    void rememberFailureLocked(const std::string& key) {
        if (const auto stamp = stampOf(key)) {
            failed[key] = *stamp;
        }
    }
    bool failedBeforeLocked(const std::string& key) {
        const auto it = failed.find(key);
        if (it == failed.end()) {
            return false;
        }
        if (stampOf(key) == it->second) {
            return true;
        }
        failed.erase(it);
        return false;
    }

    // Loader thread: jobs in, textures out (a texture is only its pixels until first drawn,
    // so it is made there too: the main thread just files it).
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    std::deque<Job> finished;
    std::unordered_map<std::string, int> loading; // jobs queued or decoding, by key
    // Jobs queued or being decoded. It drops only once a job is in finished, so zero means nothing
    // is left for the worker.
    std::size_t busy = 0;
    bool quit = false;
    std::thread worker;

    // False when the file was read but would not decode.
    static bool decode(Job& job) {
        const auto bytes = FileUtils::instance().getDataFromFile(job.key);
        if (bytes.empty()) {
            return true; // the file reader logged why
        }
        Image image;
        if (!image.initWithImageData(bytes.data(), bytes.size(), job.limits)) {
            log("cannot decode image %s", job.key.c_str());
            return false;
        }
        job.texture = Texture::createWithImage(std::move(image), job.key);
        return true;
    }

    // Main thread: when the loader has the picture queued or in hand, the outcome of that job
    // rather than a second decode (its texture; null when it failed or is still to read).
    RefPtr<Texture> awaitLoader(const std::string& key) {
        std::unique_lock lock(mutex);
        if (loading.count(key) == 0) {
            return nullptr;
        }
        idle.wait(lock, [&] { return loading.count(key) == 0; });
        for (const Job& job : finished) {
            if (job.key == key && job.texture) {
                return job.texture;
            }
        }
        return nullptr;
    }

    void finishLocked(Job&& job, bool decoded) {
        if (!decoded) {
            rememberFailureLocked(job.key);
        }
        if (const auto it = loading.find(job.key); it != loading.end() && --it->second == 0) {
            loading.erase(it);
        }
        finished.push_back(std::move(job));
    }

    void run() {
        detail::nameThisThread("lumbrix-loader");
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quit || !queue.empty(); });
            if (quit) {
                return;
            }
            Job job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            const bool decoded = decode(job);
            lock.lock();
            finishLocked(std::move(job), decoded);
            --busy;
            idle.notify_all();
        }
    }

    // Stops the loader thread; what it had not done yet is dropped.
    void stopWorker() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (worker.joinable()) {
            worker.join();
        }
        std::lock_guard lock(mutex);
        queue.clear();
        finished.clear();
        loading.clear();
        busy = 0;
        quit = false;
    }

    ~Impl() { stopWorker(); }
};

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {
    // The loader thread reads files and logs until it is stopped here at exit: both must
    // outlive the cache.
    (void)FileUtils::instance();
    ensureLog();
}

TextureCache::~TextureCache() = default;

RefPtr<Texture> TextureCache::addImage(const std::string& path, const ImageLimits& limits) {
    const std::string key = FileUtils::instance().fullPathForFilename(path);
    if (const auto it = impl_->textures.find(key); it != impl_->textures.end()) {
        return it->second;
    }
    if (RefPtr<Texture> loaded = impl_->awaitLoader(key)) {
        impl_->textures.emplace(key, loaded);
        return loaded;
    }
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->failedBeforeLocked(key)) {
            return nullptr; // logged when it failed
        }
    }
    Image image;
    if (!image.initWithImageFile(key, limits)) {
        std::lock_guard lock(impl_->mutex);
        impl_->rememberFailureLocked(key);
        return nullptr; // the image loader logged why
    }
    RefPtr<Texture> t = Texture::createWithImage(std::move(image), key);
    if (t) {
        impl_->textures.emplace(key, t);
    }
    return t;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(RefPtr<Texture>)> done,
                                 const ImageLimits& limits) {
    Impl::Job job;
    job.key = FileUtils::instance().fullPathForFilename(path);
    job.done = std::move(done);
    job.limits = limits;
    std::lock_guard lock(impl_->mutex);
    if (impl_->textures.count(job.key) != 0 || impl_->failedBeforeLocked(job.key)) {
        if (job.done) {
            impl_->finished.push_back(std::move(job)); // delivered from the cache next frame
        }
        return;
    }
    ++impl_->loading[job.key];
#ifdef __EMSCRIPTEN__
    // A page has one thread: the picture is decoded now and handed over at the next frame.
    const bool decoded = Impl::decode(job);
    impl_->finishLocked(std::move(job), decoded);
#else
    if (!impl_->worker.joinable()) {
        impl_->worker = std::thread([this] { impl_->run(); });
    }
    ++impl_->busy;
    impl_->queue.push_back(std::move(job));
    impl_->wake.notify_one();
#endif
}

void TextureCache::loadAhead(const std::string& path) {
    if (impl_->loadingAhead) {
        addImageAsync(path, nullptr);
    } else {
        impl_->ahead.push_back(path);
    }
}

void TextureCache::startLoadingAhead() {
    if (impl_->loadingAhead) {
        return;
    }
    impl_->loadingAhead = true;
    for (const std::string& path : impl_->ahead) {
        addImageAsync(path, nullptr);
    }
    impl_->ahead.clear();
    impl_->ahead.shrink_to_fit();
}

RefPtr<Texture> TextureCache::getTextureForKey(const std::string& path) const {
    const auto it = impl_->textures.find(FileUtils::instance().fullPathForFilename(path));
    return it == impl_->textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    impl_->textures.erase(FileUtils::instance().fullPathForFilename(path));
}

void TextureCache::removeAllTextures() {
    impl_->textures.clear();
}

void TextureCache::shutdown() {
    impl_->stopWorker();
    impl_->textures.clear();
    const std::lock_guard lock(impl_->mutex);
    impl_->failed.clear(); // the next run tries them again
}

void TextureCache::processAsyncLoads() {
    std::unique_lock lock(impl_->mutex);
    if (impl_->finished.empty()) {
        return; // the usual frame: nothing made, nothing allocated
    }
    std::deque<Impl::Job> done;
    done.swap(impl_->finished);
    lock.unlock();
    for (auto& job : done) {
        RefPtr<Texture> t;
        if (const auto it = impl_->textures.find(job.key); it != impl_->textures.end()) {
            t = it->second; // loaded meanwhile (or before): one texture per file
        } else if (job.texture) {
            t = std::move(job.texture);
            impl_->textures.emplace(job.key, t);
        }
        if (job.done) {
            job.done(t);
        }
    }
}

bool TextureCache::hasPendingAsyncLoads() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->busy != 0 || !impl_->finished.empty();
}

void TextureCache::waitForAsyncLoads() {
    {
        std::unique_lock lock(impl_->mutex);
        impl_->idle.wait(lock, [&] { return impl_->busy == 0; });
    }
    // Loads queued by callbacks during this call are not waited for.
    processAsyncLoads();
}

} // namespace eng
