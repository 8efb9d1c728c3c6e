#include "platform/DecodedMusic.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstring>

#ifdef ENG_HAVE_MPG123
#include <mpg123.h>
#endif

namespace eng::detail {

struct DecodedMusic::Track {
    std::string path;
    int channels = 1;           // 1, or the device's
    std::vector<float> samples; // sized once, before decoding starts
    std::size_t decoded = 0;    // frames ready (under the lock)
    bool finished = false;      // decoding over: `decoded` is the track's length
    bool failed = false;
    std::uint64_t lastPlayed = 0;
    [[nodiscard]] std::size_t bytes() const { return samples.size() * sizeof(float); }
};

DecodedMusic::DecodedMusic(int rate, int channels)
    : rate_(std::max(rate, 1)), channels_(std::clamp(channels, 1, 8)) {
#ifdef ENG_HAVE_MPG123
    mpg123_init();
#endif
    decoder_ = std::thread([this] {
        detail::nameThisThread("lumbrix-music");
        decodeQueued();
    });
}

DecodedMusic::~DecodedMusic() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    decoder_.join();
}

bool DecodedMusic::available() {
#ifdef ENG_HAVE_MPG123
    return true;
#else
    return false;
#endif
}

namespace {

// An MP3 file starts with its tag or a frame's sync bits.
bool looksLikeMp3(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    unsigned char head[3] = {};
    const bool read = file != nullptr && SDL_RWread(file, head, 1, 3) == 3;
    if (file != nullptr) {
        SDL_RWclose(file);
    }
    return read && ((head[0] == 'I' && head[1] == 'D' && head[2] == '3') ||
                    (head[0] == 0xff && (head[1] & 0xe0) == 0xe0));
}

} // namespace

bool DecodedMusic::play(const std::string& path, bool loop) {
    if (!available()) {
        return false;
    }
    std::unique_lock lock(mutex_);
    const auto find = [&] {
        return std::find_if(tracks_.begin(), tracks_.end(),
                            [&](const auto& t) { return t->path == path; });
    };
    auto it = find();
    if (it == tracks_.end()) {
        lock.unlock(); // the file is read without keeping the audio thread waiting
        const bool mp3 = looksLikeMp3(path);
        lock.lock();
        if (!mp3) {
            return false;
        }
        it = find();
    }
    if (it != tracks_.end() && (*it)->failed) {
        return false;
    }
    if (it == tracks_.end()) {
        tracks_.push_back(std::make_unique<Track>());
        tracks_.back()->path = path;
        queue_.push_back(tracks_.back().get());
        it = tracks_.end() - 1;
        wake_.notify_one();
    }
    current_ = it->get();
    current_->lastPlayed = ++plays_;
    position_ = 0;
    loop_ = loop;
    paused_ = false;
    playing_ = true;
    return true;
}

void DecodedMusic::stop() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    current_ = nullptr;
}

void DecodedMusic::pause() {
    std::lock_guard lock(mutex_);
    paused_ = playing_;
}

void DecodedMusic::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
}

bool DecodedMusic::isPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_ && !paused_;
}

void DecodedMusic::mix(void* self, Uint8* stream, int bytes) {
    auto& music = *static_cast<DecodedMusic*>(self);
    const auto frames =
        static_cast<std::size_t>(bytes) / sizeof(float) / static_cast<std::size_t>(music.channels_);
    std::lock_guard lock(music.mutex_);
    music.mixInto(reinterpret_cast<float*>(stream), frames);
}

namespace {

// The loops below go in blocks of a fixed length, which keeps them vectorised at -O2 (whose
// cost model skips loops that would need a remainder loop of their own); what is left after
// the last whole block goes one by one.
constexpr std::size_t kBlock = 16;

// `count` samples of `in` added to `out`.
void add(float* __restrict out, const float* __restrict in, std::size_t count) {
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            out[i + j] += in[i + j];
        }
    }
    for (; i < count; ++i) {
        out[i] += in[i];
    }
}

// `frames` mono samples of `in` added to both channels of stereo frames.
void addToBoth(float* __restrict out, const float* __restrict in, std::size_t frames) {
    std::size_t f = 0;
    for (; f + kBlock <= frames; f += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            out[2 * (f + j)] += in[f + j];
            out[2 * (f + j) + 1] += in[f + j];
        }
    }
    for (; f < frames; ++f) {
        out[2 * f] += in[f];
        out[2 * f + 1] += in[f];
    }
}

// The same for frames of any number of channels.
void addToEach(float* out, std::size_t channels, const float* in, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            out[f * channels + c] += in[f];
        }
    }
}

} // namespace

// Under the lock, on the audio thread.
void DecodedMusic::mixInto(float* out, std::size_t frames) {
    const auto device = static_cast<std::size_t>(channels_);
    while (frames > 0 && playing_ && !paused_ && current_ != nullptr) {
        const Track& t = *current_;
        if (position_ >= t.decoded) {
            if (!t.finished) {
                return; // the decoder is a moment behind (the very start): silence till then
            }
            if (!loop_ || t.decoded == 0) {
                playing_ = false;
                return;
            }
            position_ = 0;
        }
        const std::size_t n = std::min(frames, t.decoded - position_);
        const float* in = t.samples.data() + position_ * static_cast<std::size_t>(t.channels);
        if (static_cast<std::size_t>(t.channels) == device) {
            add(out, in, n * device);
        } else if (device == 2) {
            addToBoth(out, in, n); // a mono track on a stereo device: the game's tracks
        } else {
            addToEach(out, device, in, n);
        }
        out += n * device;
        frames -= n;
        position_ += n;
    }
}

// The decoder thread: one queued track after another.
void DecodedMusic::decodeQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        Track* track = queue_.front();
        queue_.pop_front();
        lock.unlock();
        const bool ok = decode(*track);
        lock.lock();
        track->finished = true;
        track->failed = !ok;
        if (!ok) {
            track->decoded = 0;
            if (current_ == track) {
                playing_ = false; // the caller streams it next time
                current_ = nullptr;
            }
        }
    }
}

#ifdef ENG_HAVE_MPG123

namespace {

struct HandleFree {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
struct StreamFree {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

} // namespace

// Opens the file, sizes the track from its length (scanned), then decodes it block by block;
// each block is ready for the audio thread as soon as it is in.
bool DecodedMusic::decode(Track& track) {
    int error = MPG123_OK;
    const std::unique_ptr<mpg123_handle, HandleFree> mh(mpg123_new(nullptr, &error));
    if (!mh ||
        mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0) !=
            MPG123_OK ||
        mpg123_format_all(mh.get()) != MPG123_OK ||
        mpg123_open(mh.get(), track.path.c_str()) != MPG123_OK ||
        mpg123_scan(mh.get()) != MPG123_OK) {
        log("audio: music %s is streamed (it cannot be decoded ahead)", track.path.c_str());
        return false;
    }
    long fileRate = 0;
    int fileChannels = 0;
    int encoding = 0;
    const off_t length = mpg123_length(mh.get());
    if (mpg123_getformat(mh.get(), &fileRate, &fileChannels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_FLOAT_32 || fileRate <= 0 || fileChannels < 1 || length <= 0) {
        log("audio: music %s is streamed (it cannot be decoded ahead)", track.path.c_str());
        return false;
    }
    // Fixed from here: a new format midway ends the track.
    mpg123_format_none(mh.get());
    mpg123_format(mh.get(), fileRate, fileChannels, MPG123_ENC_FLOAT_32);
    const int channels = fileChannels == 1 ? 1 : channels_;
    std::unique_ptr<SDL_AudioStream, StreamFree> convert;
    if (fileRate != rate_ || fileChannels != channels) {
        convert.reset(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(fileChannels),
                                         static_cast<int>(fileRate), AUDIO_F32SYS,
                                         static_cast<Uint8>(channels), rate_));
        if (!convert) {
            return false;
        }
    }
    // The resampler may give a few frames more than the length foretells.
    const auto frames = static_cast<std::size_t>(length) * static_cast<std::size_t>(rate_) /
                            static_cast<std::size_t>(fileRate) +
                        4096;
    const std::size_t bytes = frames * static_cast<std::size_t>(channels) * sizeof(float);
    if (bytes > kRoom / 2) {
        log("audio: music %s is streamed (too long to keep decoded)", track.path.c_str());
        return false;
    }
    makeRoom(bytes);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    {
        std::lock_guard lock(mutex_);
        track.channels = channels;
        track.samples = std::move(samples);
    }
    std::vector<float> block(8192);
    std::size_t at = 0; // frames written
    const std::size_t room = frames;
    const auto publish = [&](const float* data, std::size_t count) {
        const std::size_t n = std::min(count, room - at);
        std::memcpy(track.samples.data() + at * static_cast<std::size_t>(channels), data,
                    n * static_cast<std::size_t>(channels) * sizeof(float));
        at += n;
        std::lock_guard lock(mutex_);
        track.decoded = at;
        return !stopping_;
    };
    std::vector<float> converted(block.size() * 8);
    for (;;) {
        std::size_t got = 0;
        const int result = mpg123_read(mh.get(), reinterpret_cast<unsigned char*>(block.data()),
                                       block.size() * sizeof(float), &got);
        const auto count = got / sizeof(float) / static_cast<std::size_t>(fileChannels);
        const bool more = result == MPG123_OK && got > 0;
        if (!convert) {
            if (!publish(block.data(), count)) {
                return true;
            }
        } else {
            if (count > 0 &&
                SDL_AudioStreamPut(convert.get(), block.data(), static_cast<int>(got)) != 0) {
                return at > 0;
            }
            if (!more) {
                SDL_AudioStreamFlush(convert.get());
            }
            const int space = static_cast<int>(converted.size() * sizeof(float));
            int n = SDL_AudioStreamGet(convert.get(), converted.data(), space);
            while (n > 0) {
                if (!publish(converted.data(), static_cast<std::size_t>(n) / sizeof(float) /
                                                   static_cast<std::size_t>(channels))) {
                    return true;
                }
                n = SDL_AudioStreamGet(convert.get(), converted.data(), space);
            }
        }
        if (!more) {
            return at > 0;
        }
    }
}

#else

bool DecodedMusic::decode(Track&) {
    return false;
}

#endif

// Lets tracks go, the one played longest ago first, until `bytes` more fit; never the one
// playing or one still being decoded.
void DecodedMusic::makeRoom(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    for (;;) {
        std::size_t kept = 0;
        Track* oldest = nullptr;
        for (const auto& t : tracks_) {
            kept += t->bytes();
            if (t->finished && t.get() != current_ && !t->failed &&
                (oldest == nullptr || t->lastPlayed < oldest->lastPlayed)) {
                oldest = t.get();
            }
        }
        if (kept + bytes <= kRoom || oldest == nullptr) {
            return;
        }
        std::erase_if(tracks_, [&](const auto& t) { return t.get() == oldest; });
    }
}

} // namespace eng::detail
