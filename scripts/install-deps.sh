#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/install-deps.sh [--build-only | --windows] [--cross] [--codebases] [extra package...]
#   (default)     what the tests need: GoogleTest, clang with its sanitizer
#                 and fuzzer run-times, lintian and groff for the package checks
#   --build-only  only what building the program needs (cmake, ninja, g++)
#   --windows     the default, and the Windows cross compiler (mingw-w64,
#                 win32 thread model) and wine, which runs the Windows
#                 program's tests
#   --cross       the default, and the cross compilers and tools that build
#                 and read the real-compiler modules of tests/realcc: GCC for
#                 ARM Cortex-M (C and C++), SH-4, PowerPC and MIPS with their
#                 binutils, ld.lld for Clang's output, and llvm-dwarfdump
#   --codebases   real C code bases for tests/realcc and the benchmark: the
#                 Debian source packages of lua5.4 and sqlite3, downloaded
#                 (once) into /var/cache/kestrix/sources or the folder in
#                 KESTRIX_CODEBASE_SOURCES (give CMake the same folder), with
#                 a source list of their own; newlib's C headers for the
#                 cross builds, tclsh and make for sqlite3's amalgamation
set -euo pipefail
build=(cmake ninja-build g++)
testing=(libgtest-dev clang libclang-rt-14-dev lintian groff-base man-db dpkg-dev)
windows=()
cross=()
codebases=()
for arg in "$@"; do
  case "$arg" in
    --build-only) testing=() ;;
    --codebases) codebases=(libnewlib-dev tcl make) ;;
    --windows) windows=(g++-mingw-w64-x86-64-win32 wine wine64) ;;
    --cross) cross=(gcc-arm-none-eabi binutils-arm-none-eabi gcc-sh4-linux-gnu gcc-powerpc-linux-gnu
                    gcc-mips-linux-gnu lld llvm) ;;
    *) build+=("$arg") ;;
  esac
done
wanted=("${build[@]}" "${testing[@]}" "${codebases[@]}")

missing_of() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}
mapfile -t missing < <(missing_of "${wanted[@]}")
mapfile -t missing_windows < <(missing_of "${windows[@]}")
mapfile -t missing_cross < <(missing_of "${cross[@]}")
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_windows[@]} -gt 0 ] || [ ${#missing_cross[@]} -gt 0 ]; then
  echo "installing: ${missing[*]} ${missing_windows[*]} ${missing_cross[*]}"
  $sudo_cmd apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
  fi
  # wine's recommended packages (fonts, sound, graphics) serve no console
  # program; without them the install is a fraction of the size.
  if [ ${#missing_windows[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing_windows[@]}"
  fi
  # The cross compilers recommend their libc development packages, which
  # freestanding modules do not use.
  if [ ${#missing_cross[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing_cross[@]}"
  fi
fi

# The source packages, from Debian's archive like every package here: apt
# checks them against the archive's signed index. apt's own lists, cache and
# sources are left alone (a list, a cache and a source list of our own).
fetch_sources() {
  local dir=$1 packages=(lua5.4 sqlite3) package missing=()
  for package in "${packages[@]}"; do
    compgen -G "$dir/${package}_*.orig.tar.*" >/dev/null || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "fetching the source packages ${missing[*]} into $dir"
  local apt_dir=$dir/apt
  $sudo_cmd mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo_cmd tee "$apt_dir/sources.sources" >/dev/null
  local options=(-o "Dir::Etc::SourceList=$apt_dir/sources.sources" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  $sudo_cmd apt-get "${options[@]}" update -qq
  (cd "$dir" && $sudo_cmd apt-get "${options[@]}" source --download-only -qq "${missing[@]}")
}
if [ ${#codebases[@]} -gt 0 ]; then
  fetch_sources "${KESTRIX_CODEBASE_SOURCES:-/var/cache/kestrix/sources}"
fi
