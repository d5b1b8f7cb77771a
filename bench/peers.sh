#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side-by-side: quillmark-cli against exiftool, exiv2 and jhead, and against three floors, each
# renaming (or reading) a fresh copy of the same synthetic card of photos by shooting date:
#   plain floor  open, read 64 KiB, close, renameat2(RENAME_NOREPLACE) per file
#   safe floor   open, read 64 KiB, fstat, close, lstat to confirm device and inode, then
#                renameat2(RENAME_NOREPLACE): the least a renamer that never acts on a
#                swapped file does, and the one quillmark-cli is measured against
#   read floor   open, read 64 KiB, fstat, close: the least a dry run does, beside
#                quillmark-cli --dry-run
# Run by hand, not in CI:
#
#   bench/peers.sh [COUNT]        (default 10000 photos; BUILD=folder to reuse a build)
#
# Installs the three peers from Debian's packages when they are missing, checks that every
# tool put each photo's own shooting date at the start of its new name (their counters for
# repeated seconds differ), and prints files per second, each tool's time as a ratio to
# Quillmark's, the CPU time per photo (user and system, from the rusage of the tool's process
# and its children), and Quillmark's speed as a share of each floor's. Best of five runs per
# tool (the least wall time, the least user and the least system time, each on its own), the
# tools taking turns (exiftool once, at the end: it takes half a minute alone).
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

# Runs one tool once on a fresh copy and prints its wall, user and system time in seconds;
# the renamed tree stays in $work/<tool> for the check.
measure_once() {
  local tool=$1
  shift
  rm -rf "${work:?}/$tool"
  cp -a "$work/source" "$work/$tool"
  sync
  python3 - "$work/$tool" "$@" <<'PY'
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[2:], cwd=sys.argv[1], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, usage = os.wait4(child.pid, 0)
print(time.monotonic() - start, usage.ru_utime, usage.ru_stime)
PY
}
# The least of each of the three times: "best BEST NEW" prints the new best.
best() {
  awk -v t="$2" -v b="$1" 'BEGIN {
    n = split(t, new, " "); m = split(b, old, " ")
    for (i = 1; i <= n; ++i) printf "%s%s", (i > 1 ? " " : ""), (m < i || new[i] < old[i]) ? new[i] : old[i]
    print ""
  }'
}

cli="$build/src/quillmark-cli"
floor="$build/bench/peers_floor"
# The tools take turns, run after run, so that a change in the machine's load meets them all
# alike; each keeps its best of five.
t_plain="" t_safe="" t_read="" t_quillmark="" t_dry="" t_jhead="" t_exiv2=""
for ((run = 0; run < 5; ++run)); do
  t_plain=$(best "$t_plain" "$(measure_once plain "$floor" plain .)")
  t_safe=$(best "$t_safe" "$(measure_once safe "$floor" safe .)")
  t_quillmark=$(best "$t_quillmark" "$(measure_once quillmark "$cli" -r .)")
  t_read=$(best "$t_read" "$(measure_once read "$floor" read .)")
  t_dry=$(best "$t_dry" "$(measure_once dry "$cli" -r --dry-run .)")
  t_jhead=$(best "$t_jhead" "$(measure_once jhead sh -c "find . -type f -name '*.jpg' -print0 | xargs -0 jhead -q -n%Y%m%d.%H%M%S")")
  t_exiv2=$(best "$t_exiv2" "$(measure_once exiv2 sh -c "find . -type f -name '*.jpg' -print0 | xargs -0 exiv2 -F -r %Y%m%d.%H%M%S rename")")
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
printf '%-22s %9s %10s %16s %14s %14s\n' tool seconds files/s "time / Quillmark" "user us/photo" "system us/photo"
row() {
  local name=$1
  read -r wall user system <<<"$2"
  awk -v n="$name" -v t="$wall" -v u="$user" -v s="$system" -v c="$count" -v q="${t_quillmark%% *}" 'BEGIN {
    printf "%-22s %9.3f %10.0f %16.2f %14.1f %14.1f\n", n, t, c / t, t / q, 1e6 * u / c, 1e6 * s / c
  }'
}
row "plain floor" "$t_plain"
row "safe floor" "$t_safe"
row quillmark-cli "$t_quillmark"
row jhead "$t_jhead"
row exiv2 "$t_exiv2"
row exiftool "$t_exiftool"
row "read floor" "$t_read"
row "quillmark-cli --dry-run" "$t_dry"
share() { awk -v f="${2%% *}" -v q="${3%% *}" -v w="$1" 'BEGIN { printf "%s: %.0f %%\n", w, 100 * f / q }'; }
share "quillmark-cli's share of the plain floor" "$t_plain" "$t_quillmark"
share "quillmark-cli's share of the safe floor" "$t_safe" "$t_quillmark"
share "quillmark-cli --dry-run's share of the read floor" "$t_read" "$t_dry"
