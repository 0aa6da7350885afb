#!/usr/bin/env bash
# Configures and builds Ordune in build/ (ORDUNE_WERROR=ON in the environment turns warnings into errors).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DORDUNE_WERROR="${ORDUNE_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
