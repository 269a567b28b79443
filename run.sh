#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. It configures
# the build as ./test.sh does (scripts/prepare-build.sh, which names the
# settings both take) and builds only the program, the files it finds beside
# itself and the maker of its sample data file, so a later ./test.sh builds
# only the rest.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

source scripts/prepare-build.sh
cmake --build "$build_dir" --parallel "$jobs" --target CorvellanOrganizer MakeFixtureDataFile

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
