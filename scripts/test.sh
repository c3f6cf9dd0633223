#!/usr/bin/env bash
# Builds kestrix and runs every test: in a release build, with the Windows
# program (cross-compiled with mingw-w64) run under wine by the end-to-end
# tests, then the release packages, and once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Every build treats a warning as an error.
# The quick loop while developing is the release build and its tests alone:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BUILD_TESTS=ON
#   cmake --build build/release && ctest --test-dir build/release -j2
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --windows --cross --codebases
jobs=$(nproc)

cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_WERROR=ON --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows -j "$jobs"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_WERROR=ON -DKESTRIX_BUILD_TESTS=ON -DKESTRIX_REALCC_CHECK=ON \
  -DKESTRIX_WINDOWS_EXE="$PWD/build/windows/kestrix.exe" >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

bash scripts/check-packages.sh

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIX_SANITIZE=ON -DKESTRIX_WERROR=ON -DKESTRIX_REALCC_CHECK=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# Every converter and the command line under libFuzzer, for a bounded time.
bash scripts/fuzz.sh
