#!/usr/bin/env bash
# The long kill and full-disk campaign of the file operations, run by hand (as
# root: it mounts a small tmpfs that fills up). Random operations (compaction,
# restore, save-as, encryption, decryption, an open whose password prompt is
# cancelled, backup, upgrade, a new file; local files and
# files shared through a private Firebird server) are killed with SIGKILL
# after a random delay, some on a disk that fills up, restores also without
# hard links; after each run the file at its name must open with every row,
# no leftover may be readable by others or clear beside an encrypted file,
# the file in clear at its name must be its owner's alone, and the next open
# (cancelled at its password prompt, for the opens that decrypt) or creation
# must remove what the run left.
# Prints the seed, every failure, and the counts per operation.
#
# Two runs of 33 (seeds 21 and 22, 3000 rows): 66 runs, 43 kills landed
# (the rest finished or failed on the full disk), 10 on a full disk, 4
# restores without hard links; the file at its name opened whole in all 66;
# 12 runs left something beside it, 3 of them wrongly (backups of a shared
# file killed while the engine's backup lock was on: a ".delta" readable by
# the file's group, once a backup at its name that did not open).
# Those mended, two runs of only the shared operations (KILL_CAMPAIGN_SHARED=1,
# seeds 962 and 963, 3000 rows): 70 runs (19 backups, 17 compactions, 16
# restores of which 10 without hard links, 18 save-as), 56 kills landed, 14
# finished; the file opened whole in all 70, no failure. 15 runs left
# something before the next open: private work folders (0700, holding a
# work.lock 0600, the backup's mark, a compaction's or restore's files), 5
# engine change files of a backup killed under its lock (all 0600, removed
# when the next connection ended the lock), and 3 temporary copies (0600).
# With the restore to a named file among the operations and the replacement
# protocol in one place (XoDBFileReplacement), three runs (seeds 1061 and 1062,
# 50 and 200 runs; seed 1063, 80 runs of only the shared operations; 3000
# rows): 330 runs, 213 kills landed, 105 finished, the rest failed on the full
# disk (41 runs on it), 42 restores without hard links; the file at its name
# (and a restore's named file, and the file it kept beside it) opened whole in
# all 330, no failure. 112 runs left something before the next open, all
# private (0700 work folders, 0600 files: a backup's engine change file 8
# times, temporary copies beside a backup or save-as target 10 times), and
# the next open removed every dead work folder and every temporary copy.
# With an open whose password prompt is cancelled among the operations (the
# file decrypted to a copy in the work folder and checked there first), one
# run (seed 1171, 60 runs, 3000 rows): 42 kills landed, 14 finished, 14 on
# the full disk, 4 restores without hard links; the file at its name opened
# whole in all 60, every cancelled login left it protected, no failure. 20
# runs left something before the next open, all private (0700 work folders,
# 0600 files beside the file).
# With the protected files at 0644 (as files made by earlier versions are) and
# a new file among the operations, one run (KILL_CAMPAIGN_MODE=644, seed 1221,
# 40 runs, 3000 rows): 25 kills landed, 14 finished, 3 on the full disk, 4
# restores without hard links; the file at its name opened whole in all 40,
# no failure: nothing readable by others, no file in clear at its name
# readable by others. 10 runs left something before the next open, all in
# work folders at 0700 (a work.lock 0600, decrypted copies 0600, the engine's
# new or rebuilt files 0660, a backup 0644), and the next open or creation
# removed them all.
#
#   scripts/kill-campaign.sh [RUNS] [SEED]      (from the source tree, after a build in ./build)
#   BUILD=path/to/build scripts/kill-campaign.sh 500
#   KILL_CAMPAIGN_SHARED=1 scripts/kill-campaign.sh 40   (only the operations on a shared file)
#   KILL_CAMPAIGN_MODE=644 scripts/kill-campaign.sh 100  (the protected files at that mode, as
#                                                          files made by earlier versions are)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tests="$build/tests/datafiles/datafiles_tests"
[ -x "$tests" ] || { echo "build datafiles_tests first ($tests)" >&2; exit 2; }
export KILL_CAMPAIGN_RUNS=${1:-200}
[ -n "${2:-}" ] && export KILL_CAMPAIGN_SEED=$2
export QT_QPA_PLATFORM=offscreen
exec "$tests" --gtest_also_run_disabled_tests --gtest_filter='XoDBFileKillTest.DISABLED_Campaign'
