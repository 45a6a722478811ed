#!/usr/bin/env bash
# Sets TORIXcraft up and runs every test: a short run of each fuzz target, the whole
# suite under the address and undefined-behaviour sanitizers, then the unit,
# command-line, interoperability and window tests (offscreen), whose summary ends
# the run. Before them, the naming rule (clang-tidy) is checked.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# The interoperability, window, fuzz and package tests need these too: the package
# tests lintian, appstreamcli, desktop-file-validate, dpkg-shlibdeps and bash-completion;
# the batch recipes GNU parallel, and rsync and an SSH server to reach localhost.
export TORIXCRAFT_EXTRA_PACKAGES="rasmol gemmi openbabel xvfb xauth clang libclang-rt-14-dev
  clang-tidy python3 python3-ase python3-numpy lintian appstream desktop-file-utils dpkg-dev file bash-completion parallel rsync
  openssh-client openssh-server"
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
for extra in scripts/naming-check.sh scripts/fuzz-smoke.sh scripts/sanitize.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
cd build && ctest --output-on-failure -j2
