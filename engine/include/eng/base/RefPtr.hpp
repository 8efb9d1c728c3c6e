#pragma once

#include "eng/base/Ref.hpp"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace eng {

// Strong handle to a Ref-derived object (intrusive count). Copying retains, destroying
// releases. Construction from a raw pointer retains too, so `RefPtr<Node> keep(this);` is
// the way to stay alive across a callback that may remove this node.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Explicit: a raw pointer becomes an owner only when asked to (a temporary made behind
    // the caller's back would delete an object nobody meant to hand over).
    explicit RefPtr(T* p) : p_(p) { acquire(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { acquire(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        acquire();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() { drop(); }

    // Copy, then swap: assigning a handle to itself keeps the object alive.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    // Hands the reference over to the caller without releasing it (used by conversions).
    [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }

    [[nodiscard]] T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }

private:
    void acquire() {
        if (p_ != nullptr) {
            p_->retain();
        }
    }
    void drop() {
        if (p_ != nullptr) {
            std::exchange(p_, nullptr)->release();
        }
    }
    T* p_ = nullptr;
};

// Allocates a T with its constructor arguments (no init step). The only `new` the game needs.
template <class T, class... Args> [[nodiscard]] RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Two-step creation: default-constructs a T, calls its `init(args...)` and returns it, or
// null when init reports failure (the half-built object is released).
template <class T, class... Args> [[nodiscard]] RefPtr<T> create(Args&&... args) {
    RefPtr<T> p(new T());
    if (!p->init(std::forward<Args>(args)...)) {
        return nullptr;
    }
    return p;
}

// Two-step creation through a named init member, for classes with several inits:
// `eng::createWith<SpriteModel>(&Sprite::initWithFile, "word/dun_0.rekba")`.
template <class T, class Base, class... Params, class... Args>
[[nodiscard]] RefPtr<T> createWith(bool (Base::*init)(Params...), Args&&... args) {
    static_assert(std::is_base_of_v<Base, T>);
    RefPtr<T> p(new T());
    if (!((*p).*init)(std::forward<Args>(args)...)) {
        return nullptr;
    }
    return p;
}

// Downcast of a handle (like dynamic_cast); null when the object is not a U.
template <class U, class T> [[nodiscard]] RefPtr<U> refCast(const RefPtr<T>& p) {
    return RefPtr<U>(dynamic_cast<U*>(p.get()));
}

} // namespace eng
