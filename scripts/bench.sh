#!/usr/bin/env bash
# Measures what Kestrin costs: Google Benchmark timings with their counters,
# the instruction count of a closed-window frame (callgrind), the settings
# workloads against the platform's functions under Wine, and each command
# through Kestrin.dll under Wine, before the load by section (commit
# $KESTRIN_BEFORE, default fe7bd05) and now.
# Not part of the tests' pass or fail. See docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "== commit $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
cmake --preset bench >/dev/null
cmake --build --preset bench -j8 >/dev/null

echo "== timings and counters (per iteration)"
build/bench/bin/plugin_benchmarks --benchmark_counters_tabular=true | tee build/bench/benchmarks.txt

echo "== instructions of one closed-window frame (callgrind)"
frames=20000
out=build/bench/callgrind.out
valgrind --tool=callgrind --toggle-collect=OnPulse --callgrind-out-file=$out \
  build/bench/bin/tivsim --plain benchmarks/closed-frames.scn >/dev/null 2>build/bench/callgrind.log
callgrind_annotate --inclusive=yes $out 2>/dev/null | awk -v frames=$frames '
  function n(s) { gsub(",", "", s); return s + 0 }
  / \?\?\?:OnPulse / { total = n($1) }
  / \?\?\?:ParseMacroData / { host = n($1) }
  END {
    printf "OnPulse, all:        %8.1f instructions a frame\n", total / frames
    printf "  the host expanding: %8.1f\n", host / frames
    printf "  the plug-in itself: %8.1f\n", (total - host) / frames
  }'

echo "== settings workloads: the platform's functions under Wine, Kestrin's layer natively"
cmake --preset windows >/dev/null
cmake --build --preset windows -j8 --target profile_compare Kestrin >/dev/null

# The DLL as it was before the load by section, built from that commit's
# sources with the same toolchain, to be timed beside today's in one run.
before=${KESTRIN_BEFORE:-fe7bd05}
rm -rf build/bench-before
mkdir -p build/bench-before/src
git archive "$before" | tar -x -C build/bench-before/src
cmake -S build/bench-before/src -B build/bench-before/build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/build/bench-before/src/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF >/dev/null
cmake --build build/bench-before/build -j8 --target Kestrin >/dev/null
cp build/bench-before/build/bin/Kestrin.dll build/windows/bin/KestrinBefore.dll

echo "== commands through Kestrin.dll under Wine: before ($before) and now, side by side"
(cd build/windows/bin && ../../../cmake/wine-run.sh ./profile_compare.exe 50 KestrinBefore.dll Kestrin.dll) \
  | tee build/bench/profile_compare.txt
native_load=$(awk '/BM_LoadSettings\/100/ { print $2; exit }' build/bench/benchmarks.txt)
wine_load=$(awk '/^LoadSettings/ { print $(NF-2); exit }' build/bench/profile_compare.txt)
awk -v w="$wine_load" -v n="$native_load" 'BEGIN {
  printf "LoadSettings of 100 names: platform under Wine %.0f us, Kestrin native %.1f us: ratio %.0f\n", w, n / 1000, w / (n / 1000) }'
