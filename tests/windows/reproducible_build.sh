#!/usr/bin/env bash
# Two builds of Kestrin.dll from the same sources and SOURCE_DATE_EPOCH, in
# different folders, must be byte for byte the same, and PelVersion's text
# must be the time that SOURCE_DATE_EPOCH names. So must the player's zips
# made from them, although their files were made at different times.
# Arguments: the source folder, the toolchain file, and win32 or win64 for
# the machine it builds.
set -eu
source_dir=$1
toolchain=${2:-$source_dir/cmake/i686-w64-mingw32.cmake}
flavour=${3:-win32}
case "$flavour" in
  win32) machine=014c ;;  # i386
  win64) machine=8664 ;;  # AMD64
  *) echo "unknown build $flavour"; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1443337728   # Sep 27 2015 07:08:48 UTC
for n in 1 2; do
  cmake -S "$source_dir" -B "$work/build-$n" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF >/dev/null
  cmake --build "$work/build-$n" --target Kestrin >/dev/null
  (cd "$work/build-$n" && TZ=UTC cpack -G ZIP -B package >/dev/null)
done
passed=0 failed=0
if cmp "$work/build-1/bin/Kestrin.dll" "$work/build-2/bin/Kestrin.dll"; then
  echo "ok   two builds are identical"; passed=$((passed + 1))
else
  echo "FAIL the two builds differ"; failed=$((failed + 1))
fi
# The machine field of the PE header, at the offset that the DOS header
# names, plus four.
dll=$work/build-1/bin/Kestrin.dll
pe=$(od -An -tu4 -j60 -N4 "$dll" | tr -d ' ')
built=$(od -An -tx1 -j$((pe + 4)) -N2 "$dll" | awk '{print $2 $1}')
if [ "$built" = "$machine" ]; then
  echo "ok   the builds are for $flavour (machine $built)"; passed=$((passed + 1))
else
  echo "FAIL the builds are for machine $built, not $flavour ($machine)"; failed=$((failed + 1))
fi
zips=("$work"/build-1/package/Kestrin-*.zip)
if [ -f "${zips[0]}" ] && cmp "${zips[0]}" "$work/build-2/package/$(basename "${zips[0]}")"; then
  echo "ok   two packages are identical"; passed=$((passed + 1))
else
  echo "FAIL the two packages differ"; failed=$((failed + 1))
fi
if grep -qa "Sep 27 2015" "$work/build-1/bin/Kestrin.dll" && grep -qa "07:08:48" "$work/build-1/bin/Kestrin.dll"; then
  echo "ok   the build date is SOURCE_DATE_EPOCH's"; passed=$((passed + 1))
else
  echo "FAIL the build date is not SOURCE_DATE_EPOCH's"; failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
