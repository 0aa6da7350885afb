#!/usr/bin/env bash
# Builds Ordune with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs every
# test there (ORDUNE_WERROR=ON in the environment turns warnings into errors). Needs what
# scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DORDUNE_WERROR="${ORDUNE_WERROR:-OFF}" \
  -DORDUNE_SANITIZE=address,undefined -DORDUNE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
ctest --output-on-failure --parallel "$(nproc)"
