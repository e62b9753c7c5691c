#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, then
# configures and builds. Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev qt6-translations-l10n
  mdbtools-dev
  libqt6sql6-psql postgresql
  fonts-liberation2 sqlite3
  xvfb xauth openbox poppler-utils
  cups printer-driver-cups-pdf
  desktop-file-utils appstream
)

bash scripts/install-packages.sh "${packages[@]}"

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build
