#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   BUILD_DIR   build folder (default: build)
#   BUILD_TYPE  CMake build type (default: Debug)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPRESS=true
jobs=$(nproc)

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

# Tests run without a display, with the environment they set up themselves.
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --parallel "$jobs" --timeout 600

# ctest runs each test in a process of its own. Each test program also runs once
# whole, in one process, with its tests shuffled, so that a test which leaves
# state behind for another fails here. TEST_SEED=N repeats an order.
seed=${TEST_SEED:-$((RANDOM % 100000 + 1))}
echo "Each test program whole, shuffled with seed $seed:"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
mapfile -t programs < <(find tests -type f -name '*_tests' -perm -u+x | sort)
# Programs that bind the fixed pairing ports (CTest's "pairing-ports" lock)
# run one after the other in one job; the others each in a job of their own.
ports_programs=" exchange_tests e2e_tests "
run_whole() {
  local rc=0
  "$1" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$logs/$(basename "$1").log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$(basename "$1").rc"
}
ports=()
for program in "${programs[@]}"; do
  if [[ "$ports_programs" == *" $(basename "$program") "* ]]; then
    ports+=("$program")
  else
    run_whole "$program" &
  fi
done
(for program in "${ports[@]}"; do run_whole "$program"; done) &
wait
failed=0
for i in "${!programs[@]}"; do
  name=$(basename "${programs[$i]}")
  if [[ "$(cat "$logs/$name.rc")" == 0 ]]; then
    echo "  $name: passed"
  else
    echo "  $name: FAILED (repeat with: ${programs[$i]} --gtest_shuffle --gtest_random_seed=$seed)"
    cat "$logs/$name.log"
    failed=1
  fi
done
exit "$failed"
