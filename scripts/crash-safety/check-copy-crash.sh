#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Crash safety of the copy run, checked by hand (it writes a few GB; not part of CI).
#
# Starts a copy run of large files (CopyRunDriver, the program's own run and file operations),
# kills it with SIGKILL at a random moment, and checks that every source is byte-for-byte
# intact and that every file under a final name in the save folder is a complete copy. It does
# so for a save folder on the same disk, on another file system (/dev/shm: the plain
# read/write path), and without O_TMPFILE (the named hidden temporary file). Before each kill
# it prints the files the run holds open in the save folder and how far it had written them,
# which shows the kill lands mid-copy.
#
# Usage: scripts/crash-safety/check-copy-crash.sh [BUILD_FOLDER]
#   FILES (default 4), SIZE_MB (default 256) and TRIALS (default 5) in the environment.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
files=${FILES:-4}
size_mb=${SIZE_MB:-256}
trials=${TRIALS:-5}

work=$(mktemp -d /tmp/quillmark-crash-XXXXXX)
shm=$(mktemp -d /dev/shm/quillmark-crash-XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT

cmake --build "$build" --target quillmark_test_support >/dev/null
g++ -std=c++20 -O2 -I"$root/src" -I"$root/tests/support" "$root/scripts/crash-safety/CopyRunDriver.cpp" \
  "$build/tests/libquillmark_test_support.a" "$build/src/libquillmark_core.a" "$build/src/libquillmark_platform.a" "$build/src/libquillmark_model.a" "$build/src/libquillmark_base.a" -o "$work/driver"

mkdir "$work/src"
declare -a names sums finals
for ((i = 0; i < files; i++)); do
  names[i]=$(printf 'IMG_%04d.jpg' "$i")
  finals[i]=$(printf '20080911.14%02d09.jpg' "$i")
  head -c "${size_mb}M" /dev/urandom > "$work/src/${names[i]}"
  sums[i]=$(sha256sum < "$work/src/${names[i]}" | cut -d' ' -f1)
done
echo "sources: $files files of $size_mb MiB in $work/src ($(findmnt -no FSTYPE -T "$work" | head -1))"

# The files a process holds open in the save folder, with the offset it has written up to.
open_in_save() { # pid save-folder
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in
      "$2"/*) echo -n " ${target#"$2"/} at byte $(awk '/^pos/ {print $2}' /proc/"$1"/fdinfo/"${fd##*/}" 2>/dev/null)" ;;
    esac
  done
}

failures=0
midway=0
run_trials() { # label save-folder-parent driver-flag
  local label=$1 parent=$2 flag=$3
  echo "== $label: save folder on $(findmnt -no FSTYPE -T "$parent" | head -1) $flag"
  for ((t = 1; t <= trials; t++)); do
    local save="$parent/save" log="$work/log"
    rm -rf "$save" && mkdir "$save"
    "$work/driver" "$work/src" "$save" $flag > "$log" &
    local pid=$!
    local wait_for=$((RANDOM % files))
    for ((poll = 0; poll < 2400; poll++)); do
      [ "$(grep -c '^done' "$log" || true)" -ge "$wait_for" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    # Then wait for the next copy to be under way and kill it a moment later.
    for ((poll = 0; poll < 2000; poll++)); do
      [ -n "$(open_in_save "$pid" "$save")" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.005
    done
    sleep "0.0$((RANDOM % 3))"
    local open
    open=$(open_in_save "$pid" "$save")
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local done_count
    done_count=$(grep -c '^done' "$log" || true)
    [ -n "$open" ] && midway=$((midway + 1))

    local intact=0 complete=0 partial=0 leftovers=""
    for ((i = 0; i < files; i++)); do
      [ "$(sha256sum < "$work/src/${names[i]}" | cut -d' ' -f1)" = "${sums[i]}" ] && intact=$((intact + 1))
    done
    while IFS= read -r entry; do
      [ -n "$entry" ] || continue
      local matched=0
      for ((i = 0; i < files; i++)); do
        if [ "$entry" = "${finals[i]}" ]; then
          matched=1
          if [ "$(sha256sum < "$save/$entry" | cut -d' ' -f1)" = "${sums[i]}" ]; then
            complete=$((complete + 1))
          else
            partial=$((partial + 1))
          fi
        fi
      done
      [ $matched -eq 1 ] || leftovers+=" $entry ($(stat -c %s "$save/$entry") bytes)"
    done < <(ls -A "$save")
    echo "trial $t: killed after $done_count of $files done; open in save folder:${open:- nothing};" \
         "sources intact $intact/$files; complete copies $complete; partial under a final name $partial;" \
         "other entries:${leftovers:- none}"
    if [ "$intact" -ne "$files" ] || [ "$partial" -ne 0 ] || [ "$complete" -ne "$done_count" ]; then
      failures=$((failures + 1))
    fi
  done
}

run_trials "same disk, O_TMPFILE" "$work" ""
run_trials "other file system, O_TMPFILE, read/write copy" "$shm" ""
run_trials "same disk, no O_TMPFILE (named hidden temporary file)" "$work" "--no-tmpfile"

echo "kills that landed mid-copy: $midway of $((3 * trials))"
if [ "$failures" -ne 0 ]; then
  echo "FAILED: $failures trials lost or damaged a file"
  exit 1
fi
echo "OK: every source intact, no partial file under a final name"
