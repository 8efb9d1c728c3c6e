#pragma once

// Counts every heap allocation of the program, so a benchmark can show that steady frames
// make none. It replaces the global operator new and delete: include it from exactly one
// source file of a benchmark program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace eng::bench {

inline std::atomic<long> heapAllocations{0};

} // namespace eng::bench

void* operator new(std::size_t size) {
    eng::bench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// new above takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
