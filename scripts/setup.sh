#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Quillmark needs to build, test and start. Quick when they are
# already there: apt-get runs only for what is missing.
set -euo pipefail

# dpkg-dev and file: the package's library dependencies (cpack); groff-base: the manual page
# test; lintian: the package check; appstream and desktop-file-utils: the checks of the
# metainfo file and the desktop entry; exfat-fuse, exfatprogs, fusefat and dosfstools: the
# tests on card file systems mounted through FUSE; the av libraries: video poster frames;
# clang-format: the source format check; qt6-l10n-tools: lrelease and lupdate for the
# window's translations; bash-completion: the test of the command line's completion.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libgtest-dev
          libgmock-dev libbenchmark-dev fonts-wqy-microhei qt6-translations-l10n xvfb xauth
          dpkg-dev file groff-base lintian exfat-fuse exfatprogs fusefat dosfstools appstream
          desktop-file-utils libheif-dev libde265-dev libavformat-dev libavcodec-dev libswscale-dev clang-format qt6-l10n-tools bash-completion)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
