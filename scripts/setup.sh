#!/usr/bin/env bash
# Installs the Debian packages TORIXcraft needs (only the missing ones) and builds it
# incrementally in build/. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Packages to build and run; test.sh adds those its tests use.
TORIXCRAFT_PACKAGES=(cmake g++ make libgtest-dev googletest qt6-base-dev qt6-svg-dev libgl-dev
  ${TORIXCRAFT_EXTRA_PACKAGES:-})

install_missing_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]} ..."
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

build_torixcraft() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

install_missing_packages "${TORIXCRAFT_PACKAGES[@]}"
build_torixcraft
