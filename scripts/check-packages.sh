#!/usr/bin/env bash
# Makes the release packages into build/packages and checks what they hold:
# the .deb from the Linux build in build/release and the .zip from the
# Windows build in build/windows (both configured and built beforehand).
# The .deb must pass lintian without an error or a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/packages
rm -rf "$out"
cpack --config build/release/CPackConfig.cmake -B "$out" >/dev/null
cpack --config build/windows/CPackConfig.cmake -B "$out" >/dev/null

fail() {
  echo "packages: $*" >&2
  exit 1
}
debs=("$out"/kestrix_*.deb)
zips=("$out"/kestrix-*-win64.zip)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $out"
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no single Windows .zip in $out"

deb_files=$(dpkg-deb -c "${debs[0]}" | awk '{print $NF}')
for f in ./usr/bin/kestrix ./usr/share/man/man1/kestrix.1.gz ./usr/share/doc/kestrix/copyright \
  ./usr/share/doc/kestrix/changelog.gz; do
  grep -qx "$f" <<<"$deb_files" || fail "${debs[0]} lacks $f"
done
[ "$(dpkg-deb -f "${debs[0]}" Package)" = kestrix ] || fail "${debs[0]} is not package kestrix"
# lintian refuses to run as root unless told it is meant.
complaints=$(lintian --allow-root --fail-on none "${debs[0]}" | grep -E '^[EW]: ' || true)
[ -z "$complaints" ] || fail "lintian on ${debs[0]}:
$complaints"

top=$(basename "${zips[0]}" .zip)
zip_files=$(cmake -E tar tf "${zips[0]}")
for f in "$top/bin/kestrix.exe" "$top/share/man/man1/kestrix.1" "$top/share/doc/kestrix/kestrix.txt" \
  "$top/share/doc/kestrix/LICENSE" "$top/share/doc/kestrix/README.txt"; do
  grep -qx "$f" <<<"$zip_files" || fail "${zips[0]} lacks $f"
done
# The README for Windows use, not the project's with its Linux set-up.
! grep -q "README.md" <<<"$zip_files" || fail "${zips[0]} holds the project's README.md"
echo "packages ok: ${debs[0]} ${zips[0]}"
