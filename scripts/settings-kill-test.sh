#!/usr/bin/env bash
# Kills the game's saving with SIGKILL at random moments, ROUNDS times, and after every kill
# checks the store straight through SQLite: the whole integrity check, then that it holds
# exactly one saved state, the last one acknowledged or the one in flight, none older, no
# key of another. Every fourth round starts without a store, so the first launch's save is
# killed too. Usage: scripts/settings-kill-test.sh [ROUNDS] [BUILD_DIR] [SEED]
#   ROUNDS     default 300 (CI); docs/platform.md has the figures of a 10,000-round run
#   BUILD_DIR  a configured and built build folder, default build/dev
#   SEED       for the random moments, default the time; printed so a failure can be rerun
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
build=${2:-build/dev}
seed=${3:-$(date +%s)}
flusher=$build/game/tests/state/settings-flusher
if [ ! -x "$flusher" ]; then
  echo "settings-kill-test: no $flusher (build $build first)" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lumbrix-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
RANDOM=$seed
echo "settings-kill-test: $rounds rounds, seed $seed"

before=-1
firsts=0 kills_in_launch=0 flushes=0
start=$SECONDS
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 4 == 1)); then
    rm -rf "$work/data"
    before=-1
    firsts=$((firsts + 1))
  fi
  mkdir -p "$work/data"
  # A kill may come before the child opens the file: then nothing was acknowledged, not
  # what the last round's child wrote.
  : >"$work/acks"
  "$flusher" flush "$work/data" >>"$work/acks" 2>/dev/null &
  pid=$!
  # 0 to 40 ms: the first launch, the load of a later launch and many flushes all get hit.
  sleep "0.$(printf '%06d' $(((RANDOM * 32768 + RANDOM) % 40000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Each acknowledgement is one whole line, written by one call.
  acked=$(tail -n 1 "$work/acks")
  acked=${acked:--1}
  if ((acked == -1)); then
    kills_in_launch=$((kills_in_launch + 1))
  fi
  if ! found=$("$flusher" check "$work/data" "$before" "$acked"); then
    echo "settings-kill-test: round $round failed (seed $seed); the store is kept in $work/data" >&2
    trap - EXIT
    exit 1
  fi
  if ((found > before)); then
    flushes=$((flushes + found - (before < 0 ? 0 : before)))
  fi
  before=$found
done
echo "settings-kill-test: $rounds kills, 0 damaged stores, 0 lost or torn states" \
  "($firsts fresh starts, $kills_in_launch kills before a launch finished," \
  "$flushes flushes kept) in $((SECONDS - start)) s"
