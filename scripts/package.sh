#!/usr/bin/env bash
# Builds the Debian package of the tool (build-package/tavo_<version>_<arch>.deb) in a build
# folder of its own, without tests and benchmarks. With --install it also installs the
# package through apt, which brings what it depends on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCH=OFF >/dev/null
cmake --build build-package -j2
rm -f build-package/tavo_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/tavo_*.deb)
echo "Package: $deb"
if [ "${1:-}" = "--install" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y "./$deb"
fi
