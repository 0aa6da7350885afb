#!/usr/bin/env bash
# Builds Ordune with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-clang/, warnings
# as errors, together with the fuzz targets, and runs every test there. The same build serves the
# fuzz smoke run (FUZZ_BUILD=build-clang scripts/fuzz.sh smoke) and clang-tidy's compile commands
# (scripts/lint.sh tidy build-clang). Needs what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sanitizers' reports need only line tables to name the file and line of each frame. Without the
# full debug information the other builds carry, this build takes about a quarter less processor time.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DORDUNE_WERROR=ON -DORDUNE_FUZZ=ON \
  -DORDUNE_FUZZ_COVERAGE=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build build-clang --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks inside the system's codec libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cd build-clang
ctest --output-on-failure --parallel "$(nproc)"
