#!/usr/bin/env bash
# Builds the Debian package of the release build:
#   bash scripts/package.sh        -> build/release/package/vt2-hub_<version>_<arch>.deb
# It installs what is missing, builds the release preset when needed and runs
# CPack over the install rules (packaging/CMakeLists.txt). The package's path
# is the last line printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -rf build/release/package
(cd build/release && cpack -G DEB --config CPackConfig.cmake >cpack.log 2>&1) || {
    cat build/release/cpack.log
    exit 1
}
ls -1 "$root"/build/release/package/*.deb
