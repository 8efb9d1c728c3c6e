#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, ASan and UBSan) and runs each
# for a fixed time. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 30)
#   TARGET   target names (fuzz/<name>.cpp); all of them when none is given
# Inputs the fuzzer finds go to build/fuzz/work/<name>/ (the committed corpus in
# fuzz/corpus/<name>/ is only read); a crash, hang or memory blow-up stops that target,
# leaves its input in build/fuzz/crashes/<name>/ and makes the script exit non-zero.
# FUZZ_FORK=N runs N fuzzing processes per target (long runs on a big machine).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The sanitizers' suppressions for what libraries keep (tools/sanitizers/lsan.supp), as in
# the asan presets' tests.
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

manifests=build/fuzz/fuzz-targets
if [ $# -eq 0 ]; then
  set -- $(ls "$manifests")
fi

failed=()
for name in "$@"; do
  if [ ! -f "$manifests/$name" ]; then
    echo "fuzz: no target $name (have: $(ls "$manifests" | tr '\n' ' '))" >&2
    exit 2
  fi
  binary=$(sed -n 's/^binary=//p' "$manifests/$name")
  corpus=$(sed -n 's/^corpus=//p' "$manifests/$name")
  seeds=$(sed -n 's/^seeds=//p' "$manifests/$name")
  max_len=$(sed -n 's/^max_len=//p' "$manifests/$name")
  work=build/fuzz/work/$name
  crashes=build/fuzz/crashes/$name
  mkdir -p "$work" "$crashes"
  fork=()
  if [ -n "${FUZZ_FORK:-}" ]; then
    fork=(-fork="$FUZZ_FORK" -ignore_crashes=0)
  fi
  echo "== fuzz $name: ${seconds} s =="
  # shellcheck disable=SC2086 # seeds is a list of folders
  if ! "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${fork[@]}" "$work" "$corpus" $seeds 2>"build/fuzz/$name.log"; then
    tail -40 "build/fuzz/$name.log"
    failed+=("$name")
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "build/fuzz/$name.log" | tr '\n' ' '
    echo
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs are in build/fuzz/crashes/" >&2
  exit 1
fi
