#pragma once

#include <cstdint>

namespace eng {

// Base of every engine object shared through RefPtr: nodes, actions, textures, listeners.
// The count lives in the object, so a raw pointer handed to a callback can be turned back
// into a strong RefPtr at any time (that is how dispatch keeps an object alive while its own
// callback removes it). Objects start with a count of zero; the first RefPtr owns them.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    // Deletes the object when the last reference goes.
    void release() {
        if (--refCount_ == 0) {
            delete this;
        }
    }

protected:
    Ref() = default;

private:
    std::uint32_t refCount_ = 0;
};

} // namespace eng
