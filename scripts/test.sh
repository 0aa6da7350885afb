#!/usr/bin/env bash
# Installs what Ordune needs, builds it with its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# A private sound server for the microphone tests, stopped when this script ends.
source scripts/sound-server.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
