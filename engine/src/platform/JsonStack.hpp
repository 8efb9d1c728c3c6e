#pragma once

// rapidjson keeps its parse, writer and string-buffer work in a stack that starts as a null
// pointer and grows on the first push by computing "null + size" first, which is undefined
// behaviour (clang's UBSan stops there). The engine's JSON types (eng/Json.hpp) name
// StackAllocator as their stack allocator, which selects the stack below instead: it owns a
// buffer from construction on, keeps it when emptied, and works in offsets, so no pointer
// is ever formed from null.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>
#include <utility>

namespace eng::json {

// Only a tag: the stacks it selects allocate with malloc.
class StackAllocator : public rapidjson::CrtAllocator {};

} // namespace eng::json

namespace rapidjson::internal {

template <> class Stack<eng::json::StackAllocator> {
public:
    Stack(eng::json::StackAllocator* /*allocator*/, std::size_t capacity) {
        grow(std::max<std::size_t>(capacity, kSmallest));
    }
    Stack(Stack&& rhs) noexcept { Swap(rhs); }
    Stack& operator=(Stack&& rhs) noexcept {
        Swap(rhs);
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { std::free(bytes_); }

    void Swap(Stack& rhs) noexcept {
        std::swap(bytes_, rhs.bytes_);
        std::swap(size_, rhs.size_);
        std::swap(capacity_, rhs.capacity_);
    }

    void Clear() { size_ = 0; }
    // The buffer is kept: an empty stack still owns memory.
    void ShrinkToFit() {}

    template <typename T> void Reserve(std::size_t count = 1) {
        if (capacity_ - size_ < sizeof(T) * count) {
            grow(size_ + sizeof(T) * count);
        }
    }
    template <typename T> T* Push(std::size_t count = 1) {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template <typename T> T* PushUnsafe(std::size_t count = 1) {
        RAPIDJSON_ASSERT(capacity_ - size_ >= sizeof(T) * count);
        T* at = reinterpret_cast<T*>(bytes_ + size_);
        size_ += sizeof(T) * count;
        return at;
    }
    template <typename T> T* Pop(std::size_t count) {
        RAPIDJSON_ASSERT(size_ >= sizeof(T) * count);
        size_ -= sizeof(T) * count;
        return reinterpret_cast<T*>(bytes_ + size_);
    }
    template <typename T> T* Top() {
        RAPIDJSON_ASSERT(size_ >= sizeof(T));
        return reinterpret_cast<T*>(bytes_ + size_ - sizeof(T));
    }
    template <typename T> const T* Top() const {
        RAPIDJSON_ASSERT(size_ >= sizeof(T));
        return reinterpret_cast<const T*>(bytes_ + size_ - sizeof(T));
    }
    template <typename T> T* End() { return reinterpret_cast<T*>(bytes_ + size_); }
    template <typename T> const T* End() const {
        return reinterpret_cast<const T*>(bytes_ + size_);
    }
    template <typename T> T* Bottom() { return reinterpret_cast<T*>(bytes_); }
    template <typename T> const T* Bottom() const { return reinterpret_cast<const T*>(bytes_); }

    // No allocator object to hand on: a reader made for a document makes its own stack.
    [[nodiscard]] bool HasAllocator() const { return false; }
    eng::json::StackAllocator& GetAllocator() {
        static eng::json::StackAllocator none;
        return none;
    }
    [[nodiscard]] bool Empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t GetSize() const { return size_; }
    [[nodiscard]] std::size_t GetCapacity() const { return capacity_; }

private:
    static constexpr std::size_t kSmallest = 256;

    void grow(std::size_t atLeast) {
        const std::size_t capacity = std::max({atLeast, capacity_ + capacity_ / 2, kSmallest});
        void* bytes = std::realloc(bytes_, capacity);
        if (bytes == nullptr) {
            throw std::bad_alloc();
        }
        bytes_ = static_cast<char*>(bytes);
        capacity_ = capacity;
    }

    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace rapidjson::internal
