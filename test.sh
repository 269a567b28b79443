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
