#!/usr/bin/env bash
# Builds the Debian package torixcraft_<version>_<arch>.deb in the current folder:
# an optimised build in build-deb with Debian's hardening flags (dpkg-buildflags),
# then cpack -G DEB. Install it with: sudo apt install ./torixcraft_*.deb
#
#   TORIXCRAFT_DEB_BUILD  build folder (default build-deb in the repository)
set -euo pipefail
here=$(pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-packages.sh cmake g++ make pkg-config zlib1g-dev liblzma-dev libzstd-dev \
  libcif-dev libsymspg-dev libdragonbox-dev qt6-base-dev qt6-svg-dev libgl-dev dpkg-dev file pybind11-dev \
  python3-dev python3-numpy
build=${TORIXCRAFT_DEB_BUILD:-build-deb}
# Debian's flags with every hardening feature, given on each configure so that a build
# folder made before takes them too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTORIXCRAFT_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/torixcraft_*.deb  # a package of an earlier version would be taken too
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/torixcraft_*.deb)
cp "$deb" "$here/"
echo "Made $here/$(basename "$deb")"
