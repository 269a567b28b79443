#!/usr/bin/env bash
# The many-client run on a shared file, run by hand (it takes minutes, so it is
# no part of the tests): a private Firebird server serves one data file to
# many clients, each a program of its own logged in as a user of its own, all
# saving the same notes (groups, contacts and attached files, each client its
# own) for the given time; a save refused because another is under way is
# tried again after 50 to 300 ms. Afterwards no committed change may be lost,
# every attachment row must be in its note's list and the other way round, the
# texts of a note's links must name its link rows, and every client must have
# ended on its own. Prints the seed, the counts and every failure.
#
# With --mixed each client also ticks and unticks categories of its own and
# renames the notes, moves notes to the recycle bin and back, saves photos of
# its own on shared contacts, moves shared tasks, and renames and deletes
# groups of its own; afterwards every one of those lists and names is checked
# too, and the run prints for each kind of list how many were checked and how
# many lost, and every client error by the stage it met it (load, change,
# save), and whether it came in the engine's words.
#
#   scripts/shared-saves-campaign.sh [--mixed] [CLIENTS] [SECONDS] [SEED]   (from the source tree, after a build in ./build)
#   BUILD=path/to/build SHARED_SAVES_NOTES=8 scripts/shared-saves-campaign.sh 12 180
#   scripts/shared-saves-campaign.sh --mixed 12 180
#
# Run it in a network namespace of its own on a shared machine:
#   unshare --net -- bash -c 'ip link set lo up; scripts/shared-saves-campaign.sh'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tests="$build/tests/records/records_tests"
[ -x "$tests" ] || { echo "build records_tests first ($tests)" >&2; exit 2; }
export SHARED_SAVES_MIXED=${SHARED_SAVES_MIXED:-0}
if [ "${1:-}" = "--mixed" ]; then
  SHARED_SAVES_MIXED=1
  shift
fi
export SHARED_SAVES_CLIENTS=${1:-12}
export SHARED_SAVES_SECONDS=${2:-180}
[ -n "${3:-}" ] && export SHARED_SAVES_SEED=$3
export QT_QPA_PLATFORM=offscreen
exec "$tests" --gtest_also_run_disabled_tests --gtest_filter='SharedSavesCampaignTest.DISABLED_ManyClientsSaveTheSameNotes'
