#!/usr/bin/env bash
# Installs what is missing, builds the release configuration in build/release
# (configured once; rebuilds only what changed) and makes the Debian package
# fernwick_<version>_<architecture>.deb in build/package/.
# Usage: tools/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/tools/setup.sh"
cd "$root"
[[ -f build/release/CMakeCache.txt ]] || cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
rm -f build/package/fernwick_*.deb
cpack --config build/release/CPackConfig.cmake -B build/package
