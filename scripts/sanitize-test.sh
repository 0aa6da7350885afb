#!/usr/bin/env bash
# Builds Ordune with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs every
# test there. Needs what scripts/install-deps.sh installs. Warnings are not errors here: the
# sanitizers' instrumentation makes the compiler suspect uninitialised values it cannot see
# through; the normal build (scripts/build.sh with ORDUNE_WERROR=ON) is the one that keeps the
# code free of warnings.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DORDUNE_WERROR=OFF \
  -DORDUNE_SANITIZE=address,undefined -DORDUNE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
ctest --output-on-failure --parallel "$(nproc)"
