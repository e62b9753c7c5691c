#!/usr/bin/env bash
# The program as `cmake --install` lays it out, run as a user would run it: its
# databases go to the user's data folder, it finds its rate and year files and its
# reader of older files, and the menu entry and metadata validate.
#   bash tests/install/check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" >/dev/null
program="$work/usr/bin/korimbo-ruva"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
cd "$work"

version=$(grep -m1 -o 'project(KorimboRuva VERSION [0-9.]*' "$source/CMakeLists.txt" | awk '{print $3}')
[ "$("$program" --version)" = "korimbo-ruva $version" ] || fail "--version"

"$program" company add --name "Maple Leaf Co" --prov ON --planning no >/dev/null
data="$XDG_DATA_HOME/korimbo-ruva"
[ -f "$data/Krb2015.mdb" ] || fail "the database is not in the user's data folder"
[ ! -e "$work/usr/bin/Krb2015.mdb" ] || fail "a database was written beside the installed program"

# The year files are found where they are installed.
"$program" start-year 2016 --planning no >/dev/null
rates=$("$program" rates)
grep -Eq "^standard-cur[[:space:]]+0.26[[:space:]]+2016" <<<"$rates" || fail "the 2016 year file"

# Last year's file of an earlier Windows edition, read by the installed reader.
mkdir -p "$work/old"
cp "$source/tests/fixtures/legacy/Krb2014.mdb" "$work/old/"
mkdir -p "$work/office"
"$program" --folder "$work/office" rollforward --from "$work/old" --planning yes >/dev/null ||
  fail "rollforward of the older file"
companies=$("$program" --folder "$work/office" company list)
grep -q "Lakeshore Motors Inc." <<<"$companies" || fail "the older file's companies"

"$program" --folder "$work/office" export --company all --year 2015 --reports summary \
  --out "$work/summary.csv" >/dev/null
grep -q "Automobile Taxable Benefits Summary (2015)" "$work/summary.csv" || fail "export"

app=ca.korimboruva.KorimboRuva
desktop-file-validate "$work/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/usr/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
for size in 16 32 48 64 128 256; do
  [ -f "$work/usr/share/icons/hicolor/${size}x${size}/apps/$app.png" ] || fail "icon $size"
done
gzip -t "$work/usr/share/man/man1/korimbo-ruva.1.gz" || fail "manual page"
echo "installed layout checked"
