#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's start, warm: from the process start until its window is painted and its event
# loop runs (QUILLMARK_QUIT_WHEN_SHOWN ends it there), against the floor in the same run, an
# empty Qt Widgets window program that ends at the same point (bench/start/EmptyWindow.cpp).
# Run by hand, not in CI:
#
#   bench/startup.sh [ROUNDS]      (default 21; BUILD=folder for another build than build/)
#
# The two take turns, after one untimed start each to warm the caches. Prints for each the
# median wall time, the median CPU time (user + system) and the libraries it initialises, and
# the program's medians as ratios to the floor's. Offscreen unless DISPLAY is set (xvfb-run
# gives one). A settings folder of its own keeps the user's remembered settings out of it.
set -euo pipefail

rounds=${1:-21}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build}
cmake --build "$build" --target quillmark start_empty_window >/dev/null

program=$build/src/quillmark
floor=$build/bench/start_empty_window
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config QUILLMARK_QUIT_WHEN_SHOWN=1
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

# One start: "wall user system" in seconds, appended to the file $2.
measure() {
  local TIMEFORMAT='%3R %3U %3S'
  { time "$1" >/dev/null 2>&1; } 2>>"$2"
}

for binary in "$program" "$floor"; do "$binary" >/dev/null 2>&1; done
for ((i = 0; i < rounds; i++)); do
  measure "$program" "$work/program"
  measure "$floor" "$work/floor"
done

# The median of column $2 (wall) or of columns 2 and 3 together (cpu) of file $1, in ms.
median() {
  awk -v what="$2" '{ print (what == "wall" ? $1 : $2 + $3) * 1000 }' "$1" | sort -n \
    | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
libraries() {
  LD_DEBUG=files "$1" 2>&1 >/dev/null | grep -c 'calling init:'
}

printf '%-10s %10s %10s %10s\n' "" "wall ms" "CPU ms" "libraries"
for name in program floor; do
  binary=$([ $name = program ] && echo "$program" || echo "$floor")
  printf '%-10s %10s %10s %10s\n' $name "$(median "$work/$name" wall)" "$(median "$work/$name" cpu)" \
    "$(libraries "$binary")"
done
awk -v pw="$(median "$work/program" wall)" -v fw="$(median "$work/floor" wall)" \
  -v pc="$(median "$work/program" cpu)" -v fc="$(median "$work/floor" cpu)" \
  'BEGIN { printf "program / floor: wall %.2fx, CPU %.2fx (%d rounds)\n", pw / fw, pc / fc, '"$rounds"' }'
