#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side-by-side: quillmark-cli against exiftool, exiv2 and jhead, and against the floor (open,
# read 64 KiB, close, renameat2 per file), each renaming a fresh copy of the same synthetic
# card of photos by shooting date. Run by hand, not in CI:
#
#   bench/peers.sh [COUNT]        (default 10000 photos; BUILD=folder to reuse a build)
#
# Installs the three peers from Debian's packages when they are missing, checks that every
# tool put each photo's own shooting date at the start of its new name (their counters for
# repeated seconds differ), and prints files per second, each tool's time as a ratio to
# Quillmark's, and Quillmark's speed as a share of the floor's. Best of five runs per tool,
# the tools taking turns (exiftool once, at the end: it takes half a minute alone).
set -euo pipefail

count=${1:-10000}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build-peers}

missing=()
command -v exiftool >/dev/null || missing+=(libimage-exiftool-perl)
command -v exiv2 >/dev/null || missing+=(exiv2)
command -v jhead >/dev/null || missing+=(jhead)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quillmark-cli peers_make_photos peers_floor >/dev/null

work=$(mktemp -d /tmp/quillmark-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/peers_make_photos" "$work/source" "$count" "$work/manifest"

# Runs one tool once on a fresh copy and prints its wall time in seconds; the renamed tree
# stays in $work/<tool> for the check.
measure_once() {
  local tool=$1
  shift
  rm -rf "${work:?}/$tool"
  cp -a "$work/source" "$work/$tool"
  sync
  local start end
  start=$(date +%s.%N)
  ( cd "$work/$tool" && "$@" ) >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}
best() { awk -v t="$1" -v b="$2" 'BEGIN { print (b == "" || t < b) ? t : b }'; }

cli="$build/src/quillmark-cli"
floor="$build/bench/peers_floor"
# The tools take turns, run after run, so that a change in the machine's load meets them all
# alike; each keeps its best of five.
t_floor="" t_quillmark="" t_jhead="" t_exiv2=""
for ((run = 0; run < 5; ++run)); do
  t_floor=$(best "$(measure_once floor "$floor" .)" "$t_floor")
  t_quillmark=$(best "$(measure_once quillmark "$cli" -r .)" "$t_quillmark")
  t_jhead=$(best "$(measure_once jhead sh -c "find . -type f -name '*.jpg' -print0 | xargs -0 jhead -q -n%Y%m%d.%H%M%S")" "$t_jhead")
  t_exiv2=$(best "$(measure_once exiv2 sh -c "find . -type f -name '*.jpg' -print0 | xargs -0 exiv2 -F -r %Y%m%d.%H%M%S rename")" "$t_exiv2")
done
t_exiftool=$(measure_once exiftool exiftool -q -q -r -ext jpg '-FileName<DateTimeOriginal' -d '%Y%m%d.%H%M%S%%-c.%%e' .)

# Every tool must have named each photo after its own shooting date. The photos are told
# apart by content (each carries its own camera model text).
python3 - "$work" <<'PY'
import hashlib, os, sys
work = sys.argv[1]
def digest(path):
    with open(path, 'rb') as f:
        return hashlib.md5(f.read()).hexdigest()
stamp_of = {}
for line in open(os.path.join(work, 'manifest')):
    relative, stamp = line.rstrip('\n').split('\t')
    stamp_of[digest(os.path.join(work, 'source', relative))] = stamp
bad = 0
for tool in ['quillmark', 'exiftool', 'exiv2', 'jhead']:
    seen = wrong = 0
    for folder, _, names in os.walk(os.path.join(work, tool)):
        for name in names:
            stamp = stamp_of.get(digest(os.path.join(folder, name)))
            if stamp is None or stamp == '-':
                continue
            seen += 1
            if not name.startswith(stamp):
                wrong += 1
                if wrong <= 3:
                    print(f'{tool}: {name} should start with {stamp}', file=sys.stderr)
    dated = sum(1 for s in stamp_of.values() if s != '-')
    print(f'check {tool}: {seen} of {dated} dated photos found, {wrong} misnamed')
    bad += wrong + (dated - seen)
sys.exit(1 if bad else 0)
PY

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $count photos, warm cache"
printf '%-14s %10s %12s %16s\n' tool seconds files/s "time / Quillmark"
row() {
  awk -v n="$1" -v t="$2" -v c="$count" -v q="$t_quillmark" 'BEGIN { printf "%-14s %10.3f %12.0f %16.2f\n", n, t, c / t, t / q }'
}
row floor "$t_floor"
row quillmark-cli "$t_quillmark"
row jhead "$t_jhead"
row exiv2 "$t_exiv2"
row exiftool "$t_exiftool"
awk -v f="$t_floor" -v q="$t_quillmark" 'BEGIN { printf "quillmark-cli reaches %.0f %% of the floor\n", 100 * f / q }'
