#!/usr/bin/env bash
# Builds and runs every test. Each stage prints how long it took, and the end the total.
set -euo pipefail
cd "$(dirname "$0")/.."
trap 'echo "== total: $SECONDS s =="' EXIT
./scripts/setup.sh
jobs=$(nproc)

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name =="
  "$@"
  echo "== $name: $((SECONDS - start)) s =="
}

# Builds a preset and runs its tests; anything after the name runs the tests (a wrapper).
preset() {
  local name=$1
  shift
  cmake --preset "$name" >/dev/null
  cmake --build --preset "$name" -j "$jobs"
  "$@" ctest --preset "$name" -j "$jobs"
}

# Every C++ source as clang-format would write it.
format_check() {
  git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

# ThreadSanitizer maps fixed address ranges that a kernel with more random mmap bits than
# 28 may hand out; without address randomisation they stay free.
tsan_wrapper=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  tsan_wrapper=(setarch "$(uname -m)" -R)
fi

stage format format_check
# The debug build with gcc, an optimised one with clang (warnings as errors), clang-tidy on
# what clang compiled, then AddressSanitizer + UBSan.
stage dev preset dev
# The game's saving killed at random moments; every store left must be whole and current.
stage settings-kill ./scripts/settings-kill-test.sh 300 build/dev
stage clang preset clang
stage tidy ./scripts/tidy.py build/clang
stage asan preset asan
# The same with clang, whose UBSan checks more (pointer arithmetic on null, for one).
stage asan-clang preset asan-clang
# Every fuzz target for a short fixed time (clang, libFuzzer; docs/fuzzing.md).
stage fuzz ./scripts/fuzz.sh 30
# ThreadSanitizer (clang) on every test.
stage tsan preset tsan "${tsan_wrapper[@]}"

# The browser build (its libraries cached outside the tree), played in headless Chromium
# against the native build of the dev stage.
web() {
  ./scripts/web.sh --build-only
  python3 game/tests/web/browser_test.py --site build/web/site --game build/dev/game/lumbrix
}
stage web web
