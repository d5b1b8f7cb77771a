#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, checks the source format, builds, and runs every test with CTest;
# then builds the core again with AddressSanitizer and UndefinedBehaviorSanitizer and runs its
# tests; then builds the Debian package and checks it with lintian. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-format.sh"

bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)

bash "$root/scripts/build.sh" "$root/build-asan" -DQUILLMARK_SANITIZE=ON -DQUILLMARK_CORE_ONLY=ON \
  -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j2)

bash "$root/scripts/check-package.sh" "$root/build-deb"
