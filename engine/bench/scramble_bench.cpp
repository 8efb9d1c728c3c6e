// Unscrambling an asset in the file loader against a plain copy of the same bytes: the
// shift should run at memory speed, at least half as fast as memcpy on a 1 MB buffer.
#include "eng/platform/Scramble.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBytes = 1 << 20;

void BM_Unscramble(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(kBytes, 0x42);
    for (auto _ : state) {
        eng::scramble::unscramble(bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Unscramble);

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kBytes, 0x42);
    std::vector<std::uint8_t> to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Memcpy);

} // namespace

BENCHMARK_MAIN();
