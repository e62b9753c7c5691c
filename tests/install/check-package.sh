#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt-get on this machine, the
# program's help and a headless export in a fresh home, the menu entry and metadata
# validated where they were installed, then the package removed again.
#   bash tests/install/check-package.sh PACKAGE.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
work=$(mktemp -d)
cleanup() {
  $SUDO apt-get remove -y -qq korimbo-ruva >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >/dev/null
command -v korimbo-ruva | grep -qx /usr/bin/korimbo-ruva || fail "not installed in /usr/bin"
korimbo-ruva --help >/dev/null || fail "--help"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
cd "$work"
korimbo-ruva company add --name "Maple Leaf Co" --prov ON --planning no >/dev/null
printf 'FILENUMBER,NAME,PROV\nE1,"Tremblay, Marie",ON\n' >"$work/employees.csv"
printf 'DESCRIPTION,FILENUMBER,COST,DATEAVAILABLE,TOTALKMCUR,PERSONALKMCUR\nEscape,E1,30000,2015-01-01,20000,5000\n' \
  >"$work/vehicles.csv"
korimbo-ruva import --company 1 --type employees --key filenumber --planning no \
  "$work/employees.csv" >/dev/null || fail "employee import"
korimbo-ruva import --company 1 --type vehicles --key description --calc-days --calc-taxes \
  --planning no "$work/vehicles.csv" >/dev/null || fail "vehicle import"
korimbo-ruva export --company all --year 2015 --reports summary,list --out "$work/out.csv" \
  >/dev/null || fail "the export"
grep -q "Tremblay, Marie" "$work/out.csv" || fail "the export's employee"
grep -q "Automobile Taxable Benefits Summary (2015)" "$work/out.csv" || fail "the export"
[ -f "$XDG_DATA_HOME/korimbo-ruva/Krb2015.mdb" ] || fail "the database is not in the user's data folder"

app=ca.korimboruva.KorimboRuva
desktop-file-validate "/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "/usr/share/metainfo/$app.metainfo.xml" >/dev/null || fail "metadata"
echo "package installed, used and removed: $(basename "$deb")"
