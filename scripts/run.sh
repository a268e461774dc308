#!/usr/bin/env bash
# Installs what is missing, builds an optimised Tonevault and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_TESTS=OFF -DTV_BENCH=OFF >/dev/null
cmake --build build/release
exec build/release/bin/Tonevault "$@"
