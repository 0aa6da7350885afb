#!/usr/bin/env bash
# Installs what Ordune needs, builds it, and starts it on the bundled board library in Data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/Ordune/ordune "$@"
