#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sources the bash completion of quillmark-cli and completes a table of command lines, as bash
# would on Tab; then checks that every option of the program's --help is offered.
#   check-completion.sh COMPLETION_FILE QUILLMARK_CLI
set -u
completion=$1
program=$2
# shellcheck source=/dev/null
source "$completion"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/trip photos" "$folder/trips"
touch "$folder/trip notes.txt"

failed=0
# complete LINE EXPECTED: LINE is split into words as bash would (also at "="), its last word
# is the one completed; EXPECTED is the completions, sorted, joined by "|".
complete_line() {
    local line=$1 expected=$2
    local -a words
    read -r -a words <<<"${line//=/ = }"
    [[ $line == *" " ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    _quillmark_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' completes to '$got', expected '$expected'"
        failed=1
    fi
}

complete_line "quillmark-cli --jour" "--journal"
complete_line "quillmark-cli --no-" "--no-companions|--no-videos"
complete_line "quillmark-cli --pattern YYYYMMDD_" "YYYYMMDD_HH|YYYYMMDD_HHMMSS"
complete_line "quillmark-cli -p n" "none"
complete_line "quillmark-cli --pattern=YYYYM" "YYYYMM|YYYYMMDD|YYYYMMDD.HH|YYYYMMDD.HHMMSS|YYYYMMDD_HH|YYYYMMDD_HHMMSS"
complete_line "quillmark-cli --without-date " "file-date|keep|name"
complete_line "quillmark-cli --folders=YYYY/MM" "YYYY/MM|YYYY/MM-DD|YYYY/MM/DD"
complete_line "quillmark-cli --prefix " ""
# Folders only for --copy-to; files and folders for the paths and the journal.
complete_line "quillmark-cli --copy-to $folder/trip" "$folder/trip photos|$folder/trips"
complete_line "quillmark-cli -r $folder/trip" "$folder/trip notes.txt|$folder/trip photos|$folder/trips"
complete_line "quillmark-cli --undo $folder/trip" "$folder/trip notes.txt|$folder/trip photos|$folder/trips"

# Every option the program documents is offered.
for option in $("$program" --help | grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ,' | sort -u); do
    COMP_WORDS=(quillmark-cli "$option")
    COMP_CWORD=1
    COMPREPLY=()
    _quillmark_cli
    if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qx -- "$option"; then
        echo "FAIL: the completion does not offer $option"
        failed=1
    fi
done
exit $failed
