#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   BUILD_DIR         build folder (default: build)
#   BUILD_TYPE        CMake build type (default: Debug)
#   TEST_SEED         the seed of the tests' order (default: a new one, printed)
#   PIM_BENCHMARKS=1  builds the benchmarks too (bench/; they never run here)
#   PIM_UNITY_BUILD=OFF  compiles unit by unit instead of in batches
#   PIM_DEBUG_INFO=full  full debug information (default: line tables only,
#                     which keep files and lines in backtraces and cost a third
#                     less to compile)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPRESS=true
# (what lets ccache serve compiles that use the precompiled headers)
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
jobs=$(nproc)

benchmarks=OFF
line_tables=ON
if [[ "${PIM_DEBUG_INFO:-}" == full ]]; then line_tables=OFF; fi
if [[ "${PIM_BENCHMARKS:-}" == 1 ]]; then benchmarks=ON; fi
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DPIM_UNITY_BUILD="${PIM_UNITY_BUILD:-ON}" \
  -DPIM_LINE_TABLES_ONLY="$line_tables" \
  -DPIM_BUILD_BENCHMARKS="$benchmarks" >/dev/null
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
