#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The build
# is configured as ./run.sh configures it (scripts/prepare-build.sh, which
# names the settings both take: BUILD_DIR, BUILD_TYPE, PIM_BENCHMARKS,
# PIM_UNITY_BUILD, PIM_DEBUG_INFO), so neither rebuilds what the other built.
#   TEST_SEED         the seed of the tests' order (default: a new one, printed)
set -euo pipefail
cd "$(dirname "$0")"

source scripts/prepare-build.sh
cmake --build "$build_dir" --parallel "$jobs"

# Tests run without a display, with the environment they set up themselves.
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"

# CTest runs each test program whole, in one process, its tests shuffled (the
# long programs in a few shards, each a process of its own), so that a test
# which leaves state behind for another fails. Every program and shard runs
# in the same order's seed; TEST_SEED=N repeats an order. The tests
# registered one by one (label "each", for `ctest -R`) are not run again.
export TEST_SEED=${TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "Tests shuffled with seed $TEST_SEED (TEST_SEED=$TEST_SEED ./test.sh repeats the order)"
# Twice as many test processes as cores: the tests also wait for the disk.
ctest --output-on-failure --parallel "$((jobs * 2))" --label-exclude '^each$'
