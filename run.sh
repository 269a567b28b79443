#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

# Without a file named, the program opens a sample data file with records of
# every kind (made once), which starts on its task list.
if [ $# -eq 0 ]; then
  sample="$root/$build_dir/run/Sample.cvqw"
  if [ ! -f "$sample" ]; then
    mkdir -p "$(dirname "$sample")"
    "$build_dir/tests/fixtures/MakeFixtureDataFile" "$sample" --start-page-tasks >/dev/null
  fi
  set -- "$sample"
fi

exec "$build_dir/app/CorvellanOrganizer" "$@"
