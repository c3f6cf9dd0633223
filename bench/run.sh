#!/usr/bin/env bash
# Converts synthetic modules of about 25, 50 and 100 MB of each format and
# prints every figure the speed targets are stated in, all from one run:
# throughput, peak memory above the input, the 4x/1x time ratio, the time
# against the I/O floor (reading the input and writing as many bytes as the
# two output files hold); for ELF the trace run ("-d") against the plain one
# and against its own I/O floor, and llvm-dwarfdump on the same module (the
# ~100 MB one); for the standard-DWARF module the "-g" reading against the
# default reading, per MB; for the real-code-shaped module (elf-realcode:
# one large unit, structures pointing at one another) "-g" against its own
# I/O floor with llvm-dwarfdump beside it, and the console's line count.
# Two more sections: member-walks, the modules whose member walks grow
# fastest (tests/support/member_walk_modules.h), each in the reading of its
# dialect; codebases, the modules of lua and sqlite3 built from Debian's
# source packages (scripts/install-deps.sh --codebases fetches them), "-g"
# against its I/O floor, llvm-dwarfdump and the console's line count.
#   bench/run.sh [--quick] [--readelf] [--no-dwarfdump] [--dwarfdump-smallest] [--timeout SECONDS] [format...]
#     format: sysrof elf ieee695 elf-standard elf-realcode member-walks
#             codebases (default: all)
#     --timeout: a run of elf-realcode, member-walks or codebases that takes
#                longer is stopped and shows "timeout" (default 600); a run
#                over 30 s is not repeated, and once a scale of elf-realcode
#                timed out the larger ones are not run
#     --quick: only the ~25 MB modules and fewer runs, for iterating
#     --readelf: also readelf --debug-dump=info,line,loc on the ELF module
#                llvm-dwarfdump reads (one run: about a minute per 25 MB)
#     --no-dwarfdump: leave out llvm-dwarfdump (one run on the ~100 MB ELF
#                module: about 30 s)
#     --dwarfdump-smallest: llvm-dwarfdump (and readelf) on the ~25 MB ELF
#                module instead (--quick does so too)
#   The other DWARF readers read the module as written with DWARF 2's
#   location expressions (kestrix_bench_generate elf-dwarf2-loc): the same
#   module but for the two-byte expression lengths in ".debug_loc", where
#   the converter's own dialect has four. Given the dialect, they take its
#   lists apart as errors and take several times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
with_readelf=0
with_dwarfdump=1
dump_largest=1
limit=600
formats=()
usage="usage: $0 [--quick] [--readelf] [--no-dwarfdump] [--dwarfdump-smallest] [--timeout SECONDS]"
usage+=" [sysrof|elf|ieee695|elf-standard|elf-realcode|member-walks|codebases]..."
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --readelf) with_readelf=1 ;;
    --no-dwarfdump) with_dwarfdump=0 ;;
    --dwarfdump-smallest) dump_largest=0 ;;
    --timeout) shift; [[ ${1:-} =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }; limit=$1 ;;
    sysrof | elf | ieee695 | elf-standard | elf-realcode | member-walks | codebases) formats+=("$1") ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[ ${#formats[@]} -gt 0 ] || formats=(sysrof elf ieee695 elf-standard elf-realcode member-walks codebases)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target kestrix kestrix_bench_generate -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exe=$PWD/build/release/kestrix
gen=$PWD/build/release/bench/kestrix_bench_generate

# Generator scales that give modules of about 25, 50 and 100 MB (MiB: 24.2,
# 48.5 and 97 for ELF, 23.5 to 94 for SYSROF, 23.2 to 93 for IEEE-695); the
# first and last are 4x apart for the 4x/1x ratio.
scales_of() {
  case $1 in
    sysrof) echo "4 8 16" ;;
    ieee695) echo "3 6 12" ;;
    elf | elf-standard | elf-realcode) echo "1 2 4" ;;
  esac
}
# Best of `runs` for the converter, of `slow_runs` for the runs that take
# several seconds each (the trace, "-g" on the standard module) and of
# one for the other DWARF readers (minutes each).
runs=5 slow_runs=3
[ $quick = 1 ] && runs=2 slow_runs=2

# measure RUNS COMMAND...: the best of RUNS wall-clock times in seconds,
# the largest peak RSS in KB, and the best processor time (user + system)
# in seconds, which other work on a shared machine disturbs less than the
# wall clock. Times come from bash's `time`, to the millisecond
# (/usr/bin/time, which gives the peak, has only hundredths: too coarse for
# the small modules).
# With `timed` set, each run is stopped after $limit seconds, a run over
# 30 s is not repeated, and the line "timeout" stands for the figures of a
# run that was stopped.
measure() {
  local runs=$1 best="" rss=0 cpu="" i secs kb user sys TIMEFORMAT="%3R %3U %3S" stop=()
  shift
  [ -n "${timed:-}" ] && stop=(timeout "$limit")
  for ((i = 0; i < runs; ++i)); do
    { time /usr/bin/time -f "%M" -o "$work/time" "${stop[@]}" "$@" >/dev/null 2>&1 || true; } 2>"$work/clock"
    # timeout's status 124 is shown in the line before the peak.
    if [ -n "${timed:-}" ] && grep -q "status 124" "$work/time"; then
      echo timeout
      return
    fi
    read -r secs user sys <"$work/clock"
    # The peak is the last line (a command that fails gets a line about its
    # status before it).
    kb=$(tail -n 1 "$work/time")
    [ "$kb" -gt "$rss" ] && rss=$kb
    if [ -z "$best" ] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; fi
    user=$(awk -v u="$user" -v s="$sys" 'BEGIN{printf "%.3f", u + s}')
    if [ -z "$cpu" ] || awk "BEGIN{exit !($user < $cpu)}"; then cpu=$user; fi
    if [ -n "${timed:-}" ] && awk "BEGIN{exit !($secs > 30)}"; then break; fi
  done
  echo "$best $rss $cpu"
}

# The converter with its console counted, not kept (today's can print
# millions of lines): the count goes to $work/lines.
count_console() { "$@" | wc -l >"$work/lines"; }
export -f count_console

# The I/O floor of a conversion: reading the input once and writing BYTES
# bytes to a file in the work directory (over the previous run's file, as the
# converter overwrites its outputs), both in blocks of 1 MiB.
io_floor() {
  local input=$1 bytes=$2
  dd if="$input" of=/dev/null bs=1M status=none
  dd if=/dev/zero of="$work/floor.out" bs=1M count="$bytes" iflag=count_bytes status=none
}
export -f io_floor
export work

# Bytes of the two output files of the last conversion of FILE.
output_bytes() {
  local stem=${1%.*}
  echo $(($(stat -c %s "$stem.SYM") + $(stat -c %s "$stem.LIN")))
}

# MiB of a byte count; a ratio; MiB per second.
mib() { awk -v b="$1" 'BEGIN{printf "%.1f", b/1048576}'; }
# ratio A B [DIGITS]
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN{printf "%." d "f", (b>0?a/b:0)}'; }
rate() { awk -v b="$1" -v t="$2" 'BEGIN{printf "%.1f", (t>0?b/1048576/t:0)}'; }

# The default reading of the big-endian ELF module per MB at each scale, for
# the "-g" comparison (filled in by the elf format, or measured there).
declare -A elf_default_time=() elf_default_cpu=() elf_default_bytes=() elf_default_out=()
summary=()

# The machine is shared: the load before and after tells how far to trust
# the times.
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "cores $(nproc), load average $(load)$([ $quick = 1 ] && echo ', quick mode')"
echo "MB are MiB; x floor: the conversion's time over the I/O floor's (reading the input, writing the output's bytes)"
row_format='%-12s %5s %8s %8s %8s %8s %10s %8s %8s %8s\n'
printf "$row_format" format scale "input MB" "time s" "MB/s" "cpu s" "peak-input" "out MB" "floor s" "x floor"

# convert FORMAT SCALE FILE SWITCH...: converts FILE best of $runs, prints the
# module's row and sets conv_secs, conv_cpu, conv_out.
convert_row() {
  local format=$1 scale=$2 file=$3 runs=$4
  shift 4
  local bytes secs kb cpu out fsecs fkb fcpu
  bytes=$(stat -c %s "$file")
  read -r secs kb cpu < <(cd "$work" && measure "$runs" "$exe" "$@" "$(basename "$file")")
  out=$(output_bytes "$file")
  read -r fsecs fkb fcpu < <(measure "$runs" bash -c 'io_floor "$0" "$1"' "$file" "$out")
  awk -v f="$format" -v s="$scale" -v b="$bytes" -v t="$secs" -v k="$kb" -v c="$cpu" -v o="$out" -v fl="$fsecs" \
    -v fmt="$row_format" 'BEGIN{ mb=b/1048576;
      printf fmt, f, s"x", sprintf("%.1f", mb), sprintf("%.3f", t), sprintf("%.1f", (t>0?mb/t:0)), sprintf("%.3f", c),
             sprintf("%.1f", k/1024-mb), sprintf("%.1f", o/1048576), sprintf("%.3f", fl), sprintf("%.2f", (fl>0?t/fl:0)) }'
  conv_secs=$secs conv_cpu=$cpu conv_out=$out conv_floor=$fsecs conv_peak=$(awk -v k="$kb" -v b="$bytes" 'BEGIN{printf "%.1f", k/1024-b/1048576}')
}

# timed_row LABEL SCALE FILE RUNS SWITCH...: converts FILE best of RUNS
# (SCALE as the row shows it),
# each run stopped after $limit seconds, its console counted; prints the
# module's row and sets conv_secs, conv_cpu, conv_out, conv_floor, conv_peak
# and conv_lines, all empty when the run was stopped.
timed_row() {
  local label=$1 scale=$2 file=$3 runs=$4
  shift 4
  local bytes result secs kb cpu fsecs fkb fcpu
  bytes=$(stat -c %s "$file")
  conv_secs="" conv_cpu="" conv_out="" conv_floor="" conv_peak="" conv_lines=""
  result=$(cd "$work" && timed=1 measure "$runs" bash -c 'count_console "$@"' count "$exe" "$@" "$(basename "$file")")
  if [ "$result" = timeout ]; then
    printf "$row_format" "$label" "$scale" "$(mib "$bytes")" "timeout" "-" "-" "-" "-" "-" "-"
    return
  fi
  read -r secs kb cpu <<<"$result"
  conv_lines=$(cat "$work/lines")
  conv_out=$(output_bytes "$file")
  read -r fsecs fkb fcpu < <(measure "$runs" bash -c 'io_floor "$0" "$1"' "$file" "$conv_out")
  conv_secs=$secs conv_cpu=$cpu conv_floor=$fsecs
  conv_peak=$(awk -v k="$kb" -v b="$bytes" 'BEGIN{printf "%.1f", k/1024-b/1048576}')
  printf "$row_format" "$label" "$scale" "$(mib "$bytes")" "$secs" "$(rate "$bytes" "$secs")" "$cpu" "$conv_peak" \
    "$(mib "$conv_out")" "$fsecs" "$(ratio "$secs" "$fsecs")"
}

# llvm-dwarfdump --debug-info --debug-line on FILE, one run: sets dump_secs
# (empty without llvm-dwarfdump or with --no-dwarfdump).
dwarfdump_time() {
  local lkb lcpu
  dump_secs=""
  if [ $with_dwarfdump = 1 ] && command -v llvm-dwarfdump >/dev/null; then
    read -r dump_secs lkb lcpu < <(measure 1 llvm-dwarfdump --debug-info --debug-line "$1")
  fi
}

# The conversion's time over llvm-dwarfdump's, or "-" without it.
dump_ratio() { if [ -n "$dump_secs" ]; then ratio "$conv_secs" "$dump_secs"; else echo -; fi; }

# The modules whose member walks grow fastest, each in the reading of its
# dialect.
member_walks() {
  local kind file reading result secs kb cpu switches
  echo
  echo "member walks (tests/support/member_walk_modules.h), best of $runs, a run stopped after $limit s:"
  printf '%-26s %8s %8s %10s %10s %10s\n' module "input KB" reading "time s" "out KB" "console"
  for kind in elf-wide-struct elf-wide-struct-standard elf-struct-chain elf-struct-chain-standard; do
    file=$work/$kind.abs
    "$gen" "$kind" 1 "$file"
    switches=() reading=plain
    if [[ $kind == *-standard ]]; then switches=(-g) reading=-g; fi
    result=$(cd "$work" && timed=1 measure "$runs" bash -c 'count_console "$@"' count "$exe" "${switches[@]}" "$(basename "$file")")
    if [ "$result" = timeout ]; then
      printf '%-26s %8s %8s %10s %10s %10s\n' "$kind" "$(($(stat -c %s "$file") / 1024))" "$reading" timeout - -
      summary+=("member-walks $kind ($reading): timeout after $limit s")
    else
      read -r secs kb cpu <<<"$result"
      printf '%-26s %8s %8s %10s %10s %10s\n' "$kind" "$(($(stat -c %s "$file") / 1024))" "$reading" "$secs" \
        "$(($(output_bytes "$file") / 1024))" "$(cat "$work/lines")"
      summary+=("member-walks $kind ($reading): $secs s, $(cat "$work/lines") console lines")
    fi
    rm -f "$file" "${file%.*}".SYM "${file%.*}".LIN
  done
}

# The modules of real code bases that tests/realcc builds from Debian's
# source packages.
codebases() {
  local name module file
  echo
  echo "code bases (tests/realcc/codebase.sh), \"-g\" best of $slow_runs, a run stopped after $limit s:"
  if ! cmake --build build/release --target realcc_codebases >/dev/null 2>&1; then
    echo "  not available: the target realcc_codebases needs Debian's source packages of lua5.4 and sqlite3"
    echo "  (bash scripts/install-deps.sh --cross --codebases) and the ARM cross compiler"
    summary+=("codebases: not available")
    return
  fi
  printf "$row_format" "code base" "" "input MB" "time s" "MB/s" "cpu s" "peak-input" "out MB" "floor s" "x floor"
  for name in lua sqlite3; do
    module=build/release/tests/realcc/codebases/$name/module.elf
    if [ ! -f "$module" ]; then
      echo "$name: not built (see the configure messages of tests/realcc)"
      continue
    fi
    file=$work/$name.elf
    cp "$module" "$file"
    timed_row "$name" - "$file" "$slow_runs" -g
    dwarfdump_time "$file"
    if [ -n "$conv_secs" ]; then
      printf '%-12s %5s   -g console %s lines; llvm-dwarfdump --debug-info --debug-line %s s; -g/llvm-dwarfdump %s\n' \
        "" "" "$conv_lines" "${dump_secs:--}" "$(dump_ratio)"
      summary+=("codebase $name: -g $conv_secs s (cpu $conv_cpu s), $(mib "$conv_out") MB written, $conv_lines console lines, $(ratio "$conv_secs" "$conv_floor") x floor, llvm-dwarfdump ${dump_secs:--} s")
    else
      printf '%-12s %5s   llvm-dwarfdump --debug-info --debug-line %s s\n' "" "" "${dump_secs:--}"
      summary+=("codebase $name: -g timeout after $limit s, llvm-dwarfdump ${dump_secs:--} s")
    fi
    rm -f "$file" "$work/$name".SYM "$work/$name".LIN "$work/floor.out"
  done
}

for format in "${formats[@]}"; do
  case $format in
    member-walks) member_walks; continue ;;
    codebases) codebases; continue ;;
  esac
  read -r -a scales <<<"$(scales_of "$format")"
  [ $quick = 1 ] && scales=("${scales[0]}")
  declare -A times=() cpus=()
  largest="" worst_peak=0
  dump_scale=${scales[0]}
  [ $dump_largest = 1 ] && dump_scale=${scales[-1]}
  for scale in "${scales[@]}"; do
    file=$work/$format-$scale.abs
    "$gen" "$format" "$scale" "$file"
    bytes=$(stat -c %s "$file")
    if [ "$format" = elf-realcode ]; then
      # "-g" against its own I/O floor, llvm-dwarfdump beside it. A scale
      # that timed out ends the format: the larger ones would too.
      timed_row "$format" "${scale}x" "$file" "$slow_runs" -g
      dwarfdump_time "$file"
      rm -f "$work"/*.SYM "$work"/*.LIN "$work/floor.out" "$file"
      if [ -z "$conv_secs" ]; then
        printf '%-12s %5s   llvm-dwarfdump --debug-info --debug-line %s s\n' "" "${scale}x" "${dump_secs:--}"
        summary+=("elf-realcode ${scale}x: -g timeout after $limit s; llvm-dwarfdump ${dump_secs:--} s")
        break
      fi
      times[$scale]=$conv_secs
      cpus[$scale]=$conv_cpu
      worst_peak=$(awk -v a="$worst_peak" -v b="$conv_peak" 'BEGIN{print (b>a?b:a)}')
      largest=$scale
      over_floor=$(ratio "$conv_secs" "$conv_floor")
      printf '%-12s %5s   -g console %s lines; llvm-dwarfdump --debug-info --debug-line %s s; -g/llvm-dwarfdump %s\n' \
        "" "${scale}x" "$conv_lines" "${dump_secs:--}" "$(dump_ratio)"
      summary+=("elf-realcode ${scale}x: -g $conv_secs s, $over_floor x floor [<= 8], $(mib "$conv_out") MB written, $conv_lines console lines, llvm-dwarfdump ${dump_secs:--} s")
      continue
    fi
    if [ "$format" = elf-standard ]; then
      # The module is what the standard reading is for: its row is "-g".
      convert_row "$format" "$scale" "$file" "$slow_runs" -g
    else
      convert_row "$format" "$scale" "$file" "$runs"
    fi
    times[$scale]=$conv_secs
    cpus[$scale]=$conv_cpu
    worst_peak=$(awk -v a="$worst_peak" -v b="$conv_peak" 'BEGIN{print (b>a?b:a)}')
    largest=$scale
    speed=$(rate "$bytes" "$conv_secs")
    over_floor=$(ratio "$conv_secs" "$conv_floor")

    if [ "$format" = elf ]; then
      elf_default_time[$scale]=$conv_secs elf_default_cpu[$scale]=$conv_cpu
      elf_default_bytes[$scale]=$bytes elf_default_out[$scale]=$conv_out
      # The trace run, its console to /dev/null, against the plain run.
      read -r dsecs dkb dcpu < <(cd "$work" && measure "$slow_runs" "$exe" -d "$(basename "$file")")
      printf '%-12s %5s   -d: %.3f s (cpu %.3f s, peak %.1f MB)   -d/plain time %s (cpu %s)   [target <= 3]\n' \
        "" "${scale}x" "$dsecs" "$dcpu" "$(mib $((dkb * 1024)))" "$(ratio "$dsecs" "$conv_secs")" "$(ratio "$dcpu" "$conv_cpu")"
      # The trace run writes several times the plain run's bytes: its own
      # I/O floor tells how much of its time is writing them.
      dout=$(output_bytes "$file")
      read -r dfsecs dfkb dfcpu < <(measure "$slow_runs" bash -c 'io_floor "$0" "$1"' "$file" "$dout")
      printf '%-12s %5s   -d wrote %s MB (plain %s MB); its I/O floor %.3f s, -d x floor %s\n' \
        "" "${scale}x" "$(mib "$dout")" "$(mib "$conv_out")" "$dfsecs" "$(ratio "$dsecs" "$dfsecs")"
      summary+=("$(printf 'elf %sx: -d/plain time %s (cpu %s) [<= 3]; -d wrote %s MB, %s x its floor' "$scale" "$(ratio "$dsecs" "$conv_secs")" "$(ratio "$dcpu" "$conv_cpu")" "$(mib "$dout")" "$(ratio "$dsecs" "$dfsecs")")")
    fi
    if [ "$format" = elf-standard ]; then
      # The default reading of the same module (little-endian: it finds no
      # debug sections, so this is about the cost of loading the file) and
      # the default reading of the big-endian module of the same scale, the
      # reading "-g" is held against per MB.
      read -r nsecs nkb ncpu < <(cd "$work" && measure "$runs" "$exe" "$(basename "$file")")
      printf '%-12s %5s   default reading of this module: %.3f s, %s MB/s (it reads no symbols from a little-endian file)\n' \
        "" "${scale}x" "$nsecs" "$(rate "$bytes" "$nsecs")"
      if [ -z "${elf_default_time[$scale]:-}" ]; then
        vendor=$work/elf-$scale.abs
        "$gen" elf "$scale" "$vendor"
        read -r vsecs vkb vcpu < <(cd "$work" && measure "$runs" "$exe" "$(basename "$vendor")")
        elf_default_time[$scale]=$vsecs elf_default_cpu[$scale]=$vcpu elf_default_bytes[$scale]=$(stat -c %s "$vendor")
        elf_default_out[$scale]=$(output_bytes "$vendor")
        rm -f "$vendor" "${vendor%.*}".SYM "${vendor%.*}".LIN
      fi
      vsecs=${elf_default_time[$scale]} vcpu=${elf_default_cpu[$scale]}
      vbytes=${elf_default_bytes[$scale]} vout=${elf_default_out[$scale]}
      # per_unit G G_SIZE D D_SIZE: G's time per byte over D's.
      per_unit() { awk -v g="$1" -v gb="$2" -v d="$3" -v db="$4" 'BEGIN{printf "%.2f", (d>0&&gb>0?(g/gb)/(d/db):0)}'; }
      per_mb=$(per_unit "$conv_secs" "$bytes" "$vsecs" "$vbytes")
      per_mb_cpu=$(per_unit "$conv_cpu" "$bytes" "$vcpu" "$vbytes")
      # The two modules write different amounts per MB read: the same
      # ratio per MB written as well.
      per_out=$(per_unit "$conv_secs" "$conv_out" "$vsecs" "$vout")
      per_out_cpu=$(per_unit "$conv_cpu" "$conv_out" "$vcpu" "$vout")
      printf '%-12s %5s   -g %s MB/s; default reading of the elf module of this scale %s MB/s; -g/default time per MB %s (cpu %s)   [target <= 1.5]\n' \
        "" "${scale}x" "$speed" "$(rate "$vbytes" "$vsecs")" "$per_mb" "$per_mb_cpu"
      printf '%-12s %5s   written: -g %s MB, default on the elf module %s MB; -g/default time per MB written %s (cpu %s)\n' \
        "" "${scale}x" "$(mib "$conv_out")" "$(mib "$vout")" "$per_out" "$per_out_cpu"
      summary+=("elf-standard ${scale}x: -g/default time per MB $per_mb (cpu $per_mb_cpu) [<= 1.5], per MB written $per_out (cpu $per_out_cpu); -g $speed MB/s, $(mib "$conv_out") MB written, $over_floor x floor")
    fi
    rm -f "$work"/*.SYM "$work"/*.LIN "$work/floor.out"
    rm -f "$file"
  done

  # Figures of the largest module.
  case $format in
    sysrof) summary+=("sysrof ${largest}x: $speed MB/s, $over_floor x floor [>= 300 MB/s]") ;;
    ieee695) summary+=("ieee695 ${largest}x: $speed MB/s, $over_floor x floor [>= 200 MB/s]") ;;
    elf) summary+=("elf ${largest}x: $over_floor x floor [<= 8 on 100 MB], $speed MB/s") ;;
  esac
  [ -n "$largest" ] && summary+=("$format: largest peak - input $worst_peak MB [<= 64]")
  if [ ${#scales[@]} -gt 2 ] && [ -z "${times[${scales[-1]}]:-}" ]; then
    summary+=("$format: 4x/1x time ratio - (a scale timed out) [<= 4.2]")
  elif [ ${#scales[@]} -gt 2 ]; then
    first=${scales[0]} last=${scales[-1]}
    r=$(ratio "${times[$last]}" "${times[$first]}") rc=$(ratio "${cpus[$last]}" "${cpus[$first]}")
    printf '%-12s 4x/1x time ratio %s (cpu %s)   [target <= 4.2]\n' "$format" "$r" "$rc"
    summary+=("$format: 4x/1x time ratio $r (cpu $rc) [<= 4.2]")
  fi

  if [ "$format" = elf ]; then
    # Other DWARF readers on the same module, output to /dev/null.
    d=$dump_scale file=$work/elf-dwarf2-loc-$d.abs
    "$gen" elf-dwarf2-loc "$d" "$file"
    if [ $with_dwarfdump = 1 ] && command -v llvm-dwarfdump >/dev/null; then
      read -r lsecs lkb lcpu < <(measure 1 llvm-dwarfdump --debug-info --debug-line --debug-loc "$file")
      printf '%-12s %5s   llvm-dwarfdump --debug-info --debug-line --debug-loc (DWARF 2 lists): %.2f s (cpu %.2f s)   kestrix/llvm-dwarfdump time %s (cpu %s)   [target <= 0.1]\n' \
        "" "${d}x" "$lsecs" "$lcpu" "$(ratio "${times[$d]}" "$lsecs" 3)" "$(ratio "${cpus[$d]}" "$lcpu" 3)"
      summary+=("elf ${d}x: kestrix/llvm-dwarfdump time $(ratio "${times[$d]}" "$lsecs" 3) (cpu $(ratio "${cpus[$d]}" "$lcpu" 3)) [<= 0.1]")
    fi
    if [ $with_readelf = 1 ] && command -v readelf >/dev/null; then
      read -r rsecs rkb rcpu < <(measure 1 readelf --debug-dump=info,line,loc "$file")
      printf '%-12s %5s   readelf --debug-dump=info,line,loc: %.2f s (cpu %.2f s)   kestrix/readelf time %s (cpu %s)\n' \
        "" "${d}x" "$rsecs" "$rcpu" "$(ratio "${times[$d]}" "$rsecs" 3)" "$(ratio "${cpus[$d]}" "$rcpu" 3)"
    fi
  fi
  rm -f "$work"/*.abs
  unset times cpus
done
echo "load average $(load)"
echo
echo "summary (targets in brackets):"
printf '  %s\n' "${summary[@]}"
