#!/usr/bin/env bash
# Runs a test program whole, or one shard of it, with its tests shuffled: what
# CTest runs for each program (label "whole"). The order's seed is TEST_SEED
# when set, else a new one; it is printed with the command that repeats the
# run, at the start and again after a failure.
#   run-test-program.sh <program> <shards> <index> [gtest arguments...]
# With <shards> above 1 the program runs the tests of shard <index> (0-based)
# only, as GoogleTest deals them (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX): the
# same tests whatever the seed.
set -u
program=$1 shards=$2 index=$3
shift 3
seed=${TEST_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}
arguments=(--gtest_shuffle "--gtest_random_seed=$seed" "$@")
repeat=$(printf '%q ' "$program" "${arguments[@]}")
if ((shards > 1)); then
  repeat="GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index $repeat"
  export GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index
else
  unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
fi
echo "Seed $seed; this run again: $repeat"
rc=0
"$program" "${arguments[@]}" || rc=$?
if ((rc != 0)); then
  echo "FAILED with exit code $rc (seed $seed); this run again: $repeat"
fi
exit "$rc"
