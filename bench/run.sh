#!/usr/bin/env bash
# Converts synthetic modules of each format at 1x, 2x and 4x size and prints
# throughput, peak memory and the 4x/1x time ratio (best of five runs); for
# ELF also times the "-g" reading of the same file against the default one,
# and `readelf --debug-dump=info,line,loc` on it (best of three).
#   bench/run.sh [format...]     (default: sysrof elf ieee695)
set -euo pipefail
cd "$(dirname "$0")/.."
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(sysrof elf ieee695)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target kestrix kestrix_bench_generate -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exe=$PWD/build/release/kestrix
gen=$PWD/build/release/bench/kestrix_bench_generate

# measure RUNS COMMAND...: the best of RUNS wall-clock times in seconds,
# the largest peak RSS in KB, and the best processor time (user + system)
# in seconds, which other work on a shared machine disturbs less than the
# wall clock. Times come from bash's `time`, to the millisecond
# (/usr/bin/time, which gives the peak, has only hundredths: too coarse for
# the small modules).
measure() {
  local runs=$1 best="" rss=0 cpu="" i secs kb user sys TIMEFORMAT="%3R %3U %3S"
  shift
  for ((i = 0; i < runs; ++i)); do
    { time /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1 || true; } 2>"$work/clock"
    read -r secs user sys <"$work/clock"
    read -r kb <"$work/time"
    [ "$kb" -gt "$rss" ] && rss=$kb
    if [ -z "$best" ] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; fi
    user=$(awk -v u="$user" -v s="$sys" 'BEGIN{printf "%.3f", u + s}')
    if [ -z "$cpu" ] || awk "BEGIN{exit !($user < $cpu)}"; then cpu=$user; fi
  done
  echo "$best $rss $cpu"
}

# The machine is shared: the load before and after tells how far to trust
# the times.
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "cores $(nproc), load average $(load)"
printf '%-8s %5s %10s %9s %9s %10s %12s %8s\n' format scale "input MB" "time s" "MB/s" "peak MB" "peak-input" "cpu s"
for format in "${formats[@]}"; do
  declare -A times=() cpus=()
  for scale in 1 2 4; do
    file=$work/$format-$scale.abs
    "$gen" "$format" "$scale" "$file"
    bytes=$(stat -c %s "$file")
    read -r secs kb cpu < <(cd "$work" && measure 5 "$exe" "$(basename "$file")")
    times[$scale]=$secs
    cpus[$scale]=$cpu
    awk -v f="$format" -v s="$scale" -v b="$bytes" -v t="$secs" -v k="$kb" -v c="$cpu" 'BEGIN{
      mb=b/1048576; printf "%-8s %5s %10.1f %9.3f %9.1f %10.1f %12.1f %8.3f\n", f, s"x", mb, t, (t>0?mb/t:0), k/1024, k/1024-mb, c }'
    if [ "$format" = elf ]; then
      # The standard reading ("-g") of the same module, per megabyte as
      # against the default reading.
      read -r gsecs gkb gcpu < <(cd "$work" && measure 5 "$exe" -g "$(basename "$file")")
      awk -v t="$secs" -v g="$gsecs" -v s="$scale" -v c="$cpu" -v gc="$gcpu" -v k="$gkb" 'BEGIN{
        printf "%-8s %5s   -g %9.3f s (cpu %.3f s, peak %.1f MB)   -g/default time ratio %.2f (cpu %.2f)\n",
               "", s"x", g, gc, k/1024, (t>0?g/t:0), (c>0?gc/c:0) }'
    fi
    if [ "$format" = elf ] && command -v readelf >/dev/null; then
      read -r rsecs rkb rcpu < <(measure 3 readelf --debug-dump=info,line,loc "$file")
      awk -v t="$secs" -v r="$rsecs" -v s="$scale" -v c="$cpu" -v rc="$rcpu" 'BEGIN{
        printf "%-8s %5s   readelf %9.2f s (cpu %.2f s)   kestrix/readelf time ratio %.3f (cpu %.3f)\n",
               "", s"x", r, rc, (r>0?t/r:0), (rc>0?c/rc:0) }'
    fi
    rm -f "$file" "$work"/*.SYM "$work"/*.LIN
  done
  awk -v a="${times[1]}" -v b="${times[4]}" -v ca="${cpus[1]}" -v cb="${cpus[4]}" -v f="$format" 'BEGIN{
    printf "%-8s 4x/1x time ratio %.2f (cpu %.2f)\n", f, (a>0?b/a:0), (ca>0?cb/ca:0) }'
  unset times cpus
done
echo "load average $(load)"
