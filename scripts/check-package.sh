#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with the README's commands (a Release build of the two programs,
# without tests and benchmarks, in build-deb/ or the folder given as $1) and runs lintian on it:
# an error or a warning fails. Skipped where lintian is not installed. Then checks the bash
# completion as installed by the package, and that the translations are there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-deb}
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: the package is not checked"
  exit 0
fi

bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUILLMARK_TESTS=OFF -DQUILLMARK_BENCH=OFF
rm -f "$build"/quillmark_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(echo "$build"/quillmark_*.deb)

# The changelog's latest entry names the package's version: a version raised in CMake needs an
# entry of its own.
version=$(dpkg-deb --field "$deb" Version)
logged=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/quillmark/changelog.gz | gzip -dc \
  | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')
if [ "$logged" != "$version" ]; then
  echo "docs/debian/changelog begins with version '$logged', the package is $version: add an entry"
  exit 1
fi

# lintian's notice about running as root goes to stderr and is no finding.
if ! lintian --fail-on error,warning "$deb"; then
  echo "lintian finds errors or warnings in $deb"
  exit 1
fi
echo "lintian: no error and no warning in $deb"

# The installed completion works: bash completes the installed program's options.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
bash "$root/tests/project/check-completion.sh" "$unpacked/usr/share/bash-completion/completions/quillmark-cli" \
  "$unpacked/usr/bin/quillmark-cli"
for file in usr/share/zsh/vendor-completions/_quillmark-cli usr/share/quillmark/translations/quillmark_en.qm \
            usr/share/quillmark/translations/quillmark_zh_CN.qm; do
  [ -f "$unpacked/$file" ] || { echo "$deb lacks /$file"; exit 1; }
done
echo "The package's completion and translations are in place"
