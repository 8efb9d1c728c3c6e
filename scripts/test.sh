#!/usr/bin/env bash
# Builds and runs every test. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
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

preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

# The debug build (warnings as errors), then AddressSanitizer + UBSan.
stage dev preset dev
# The game's saving killed at random moments; every store left must be whole and current.
stage settings-kill ./scripts/settings-kill-test.sh 300 build/dev
stage asan preset asan
# The same with clang, whose UBSan checks more (pointer arithmetic on null, for one).
stage asan-clang preset asan-clang
# Every fuzz target for a short fixed time (clang, libFuzzer; docs/fuzzing.md).
stage fuzz ./scripts/fuzz.sh 30
