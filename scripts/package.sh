#!/usr/bin/env bash
# Builds the Debian package korimbo-ruva_<version>_amd64.deb (in build/) and checks it
# with lintian: an error fails the script, warnings are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/install-packages.sh dpkg-dev fakeroot file lintian
(cd build && cpack -G DEB >/dev/null)
version=$(grep -m1 -o 'project(KorimboRuva VERSION [0-9.]*' CMakeLists.txt | awk '{print $3}')
deb=build/korimbo-ruva_${version}_amd64.deb
[ -f "$deb" ] || { echo "The package was not made." >&2; exit 1; }
echo "$deb: $(du -k "$deb" | cut -f1) KB"
dpkg-deb --field "$deb" Depends
lintian --fail-on error "$deb"
