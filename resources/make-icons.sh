#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's icon, resources/quillmark.svg, into the PNG sizes that desktops look up
# in the hicolor theme and that the window takes as its icon (resources/icons/quillmark-N.png).
# Run once by hand after the picture changes (needs rsvg-convert, Debian librsvg2-bin); the
# PNGs are committed, so building needs no SVG renderer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/quillmark.svg" -o "$here/icons/quillmark-$size.png"
done
