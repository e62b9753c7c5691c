#!/usr/bin/env bash
# Runs the scenario program ($1, further arguments passed on) on a display of
# its own: Xvfb on a free display number, openbox on it. Exits 77 (skipped) when
# no X server can be started. Screenshots go to shots/ in the current folder.
set -u
program="$1"
shift

skip() {
  echo "SKIP: $*" >&2
  exit 77
}

command -v Xvfb >/dev/null 2>&1 || skip "no Xvfb: the scenario needs an X server"
command -v openbox >/dev/null 2>&1 || skip "no openbox: the scenario needs a window manager"

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  cat "$work/xvfb.log" >&2
  skip "Xvfb did not start"
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
echo "X server on $DISPLAY"

# openbox with its defaults, not the user's configuration.
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1
if ! kill -0 "$wm_pid" 2>/dev/null; then
  cat "$work/openbox.log" >&2
  echo "openbox did not start" >&2
  exit 1
fi

[ -n "${XDG_RUNTIME_DIR:-}" ] && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p shots
rm -f shots/*.png
QT_QPA_PLATFORM=xcb "$program" "$@"
