#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh          the debug build ("dev" preset)
#   scripts/test.sh asan     the same suite under address + undefined sanitizers
#   scripts/test.sh windows  cross-built for Windows, run under Wine
#   scripts/test.sh windows-ship
#                            the plug-in DLL as it ships, checked by its
#                            import and export tables and loaded under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/install-deps.sh "$preset"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
