#!/usr/bin/env bash
# Builds kestrix and runs every test: in a release build, with the Windows
# program (cross-compiled with mingw-w64) run under wine by the end-to-end
# tests, then the release packages, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded parts under ThreadSanitizer.
# Every build treats a warning as an error.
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

# ThreadSanitizer over the threads of the ELF reader: the tests of the unit
# workers, their ordered output and the pass schedule, then conversions of
# modules of several units in the four readings (the bundled ELF example,
# and two real modules of four units each when the cross compilers built
# them). Built with clang and with assertions on (the head's invariant of
# src/elf/threads/ordered_units.h); the first report ends the run and fails here.
cmake -S . -B build/tsan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKESTRIX_TSAN=ON \
  -DKESTRIX_WERROR=ON -DKESTRIX_BUILD_TESTS=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target kestrix kestrix_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" \
  -R '^(UnitWorkers|LineUnitWorkers|OrderedOutput|SchedulePasses)\.'
tsan_runs=$(mktemp -d)
for module in examples/sample_elf.abs build/release/tests/realcc/gcc-sh4-O0-dwarf-2/module.elf \
  build/release/tests/realcc/clang-arm-O2-dwarf-5/module.elf; do
  [ -f "$module" ] || continue
  cp "$module" "$tsan_runs/m.abs"
  for switches in "" "-d" "-g" "-g -d"; do
    # shellcheck disable=SC2086 # the switches are separate words
    (cd "$tsan_runs" && TSAN_OPTIONS=halt_on_error=1 "$OLDPWD/build/tsan/kestrix" m.abs $switches >/dev/null) ||
      { echo "ThreadSanitizer run failed: $module $switches"; exit 1; }
  done
done
rm -rf "$tsan_runs"

# Every converter and the command line under libFuzzer, for a bounded time.
bash scripts/fuzz.sh
