#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a
# bounded time from seeds written by the test tree's builders (and, for ELF,
# the real-compiler modules and a small module of the benchmark's real-code
# shape). Fails on any
# crash, sanitizer report, input slower than 1 s or memory above 512 MB.
#   KESTRIX_FUZZ_SECONDS  seconds per target (default 60)
# Needs the release build (scripts/test.sh makes it) for the seed writers.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${KESTRIX_FUZZ_SECONDS:-60}
jobs=$(nproc)

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIX_FUZZ=ON -DKESTRIX_BUILD_TESTS=OFF -DKESTRIX_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

rm -rf build/fuzz/seeds
build/release/tests/kestrix_write_seeds build/fuzz/seeds
# The real-compiler modules (when the cross compilers built them) seed the
# ELF target too, which reads every input in both readings.
mkdir -p build/fuzz/seeds/elf
for module in build/release/tests/realcc/*/module.elf; do
  if [ -f "$module" ]; then cp "$module" "build/fuzz/seeds/elf/real-$(basename "$(dirname "$module")").elf"; fi
done
# A few kilobytes in the shape of the benchmark's real-code module: a graph
# of structures pointing at one another, pointers to them in most functions.
build/release/bench/kestrix_bench_generate elf-realcode-seed 1 build/fuzz/seeds/elf/realcode-seed.elf
mkdir -p build/fuzz/artifacts

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in sysrof elf ieee695 command_line; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus" "build/fuzz/seeds/$target"
  echo "fuzzing $target for ${seconds}s"
  build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-" "$corpus" "build/fuzz/seeds/$target" \
    2>build/fuzz/$target.log || { tail -60 build/fuzz/$target.log; echo "fuzz_$target failed"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build/fuzz/$target.log | tr '\n' ' '; echo
done
