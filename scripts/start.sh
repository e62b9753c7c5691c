#!/usr/bin/env bash
# Builds the program (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting on a virtual screen (xvfb-run)."
  exec xvfb-run -a build/bin/korimbo-ruva "$@"
fi
exec build/bin/korimbo-ruva "$@"
