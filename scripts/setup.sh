#!/usr/bin/env bash
# Installs the Debian packages TORIXcraft needs (only the missing ones) and builds it
# incrementally in build/. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Packages to build and run (compressed files: zlib, liblzma and libzstd; CIF files: the
# CIF API and spglib; the shortest decimal of a double: Dragonbox; the Python module:
# pybind11, the headers of /usr/bin/python3 and NumPy); test.sh adds those its tests use.
TORIXCRAFT_PACKAGES=(cmake g++ make pkg-config zlib1g-dev liblzma-dev libzstd-dev
  libcif-dev libsymspg-dev libdragonbox-dev libgtest-dev googletest qt6-base-dev qt6-svg-dev libgl-dev
  pybind11-dev python3-dev python3-numpy ${TORIXCRAFT_EXTRA_PACKAGES:-})

build_torixcraft() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

bash scripts/install-packages.sh "${TORIXCRAFT_PACKAGES[@]}"
build_torixcraft
