# The build's set-up that ./run.sh and ./test.sh share; both source this file
# from the source root. It installs what is missing and configures the build
# folder with the same options and the same compiler-cache settings for both
# commands, so that neither rebuilds what the other built: ./run.sh builds only
# the program and what it starts with, ./test.sh everything else besides.
#   BUILD_DIR            build folder (default: build)
#   BUILD_TYPE           CMake build type (default: Debug)
#   PIM_UNITY_BUILD=OFF  compiles unit by unit instead of in batches
#   PIM_DEBUG_INFO=full  full debug information (default: line tables only,
#                        which keep files and lines in backtraces and cost a
#                        third less to compile)
#   PIM_BENCHMARKS=1     builds the benchmarks too (bench/; ./test.sh builds
#                        them, they never run there)
# Leaves build_dir (the build folder) and jobs (the cores to build on) set.

./scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPRESS=true
# (what lets ccache serve compiles that use the precompiled headers)
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
jobs=$(nproc)

pim_line_tables=ON
if [[ "${PIM_DEBUG_INFO:-}" == full ]]; then pim_line_tables=OFF; fi
pim_benchmarks=OFF
if [[ "${PIM_BENCHMARKS:-}" == 1 ]]; then pim_benchmarks=ON; fi
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DPIM_UNITY_BUILD="${PIM_UNITY_BUILD:-ON}" \
  -DPIM_LINE_TABLES_ONLY="$pim_line_tables" \
  -DPIM_BUILD_BENCHMARKS="$pim_benchmarks" >/dev/null
