#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and starts Quillmark on the user's display. Without a
# display it starts the program under xvfb-run, saves a screenshot of the window, says where,
# and ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/src/quillmark"
fi

shot="$root/build/screenshot.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1/build/src/quillmark" & app=$!
  sleep 4
  "$1/build/tests/screengrab" "$2"
  kill $app; wait $app 2>/dev/null || true
' _ "$root" "$shot"
echo "No display here: Quillmark ran under xvfb-run; a screenshot of its window is at $shot"
