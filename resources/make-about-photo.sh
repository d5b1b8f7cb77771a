#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds resources/tools/MakeAboutPhoto.cpp and renders the About box's photograph into
# resources/about.jpg. Run once by hand; the picture is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC "$here/tools/MakeAboutPhoto.cpp" -o "$work/make-about-photo" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make-about-photo" "$here/about.jpg"
