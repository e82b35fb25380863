#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs, skipping those already present. Safe to run
# again.
# Usage: deps.sh [run|package|test|full]
#   run   building and running the tool (scripts/run.sh)
#   package  and building the Debian package (scripts/package.sh)
#   test  and the test suite with its end-to-end runs (scripts/test.sh; the default)
#   full  and what the CI run adds: benchmarks, clang for the fuzz targets, the package
#         checks (scripts/test.sh --full, scripts/package.sh)
set -euo pipefail

RUN=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  libhidapi-dev libudev-dev libeigen3-dev libfftw3-dev qt6-multimedia-dev
  librsvg2-bin fonts-noto-cjk
)
TEST=(
  libgtest-dev libgmock-dev
  xvfb xauth x11-apps xdotool imagemagick openbox
  groff-base zsh fish
  pulseaudio pulseaudio-utils
)
# cpack's library scan for the package's dependencies runs file(1).
PACKAGE=(
  file dpkg-dev
)
FULL=(
  libbenchmark-dev
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian
)

case "${1:-test}" in
  run) PACKAGES=("${RUN[@]}") ;;
  package) PACKAGES=("${RUN[@]}" "${PACKAGE[@]}") ;;
  test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
  full) PACKAGES=("${RUN[@]}" "${TEST[@]}" "${PACKAGE[@]}" "${FULL[@]}") ;;
  *) echo "usage: $0 [run|package|test|full]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
