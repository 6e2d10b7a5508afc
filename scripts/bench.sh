#!/usr/bin/env bash
# Measures what Kestrin costs: Google Benchmark timings with their counters,
# the instruction counts of a closed-window frame and of a frame of an
# accept's delay, before and now (callgrind), the settings
# workloads against the platform's functions under Wine, and each command
# through Kestrin.dll under Wine, before the load by section (commit
# $KESTRIN_BEFORE, default fe7bd05) and now, and each change against its
# floor at 2 KB and at 1 MB (under Wine the least a change through the
# platform's functions does: the copy, the write of its key or section,
# flush, move and the read of that section; natively too, in the Google
# Benchmark suite).
# Not part of the tests' pass or fail. See docs/performance.md.
# Every program it runs has a time limit (30 minutes), far beyond what each
# takes, so that a hang ends the run instead of holding it.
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
timeout -k 10 1800 valgrind --tool=callgrind --toggle-collect=OnPulse --callgrind-out-file=$out \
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

# The plug-in's own instructions in a frame of an accept's delay: 2,000
# such frames less the deciding frame alone, natively, now and with the
# watcher from before Kestrin kept the delay itself (commit
# $KESTRIN_BEFORE_DELAY, default dc884e6, built here from its sources).
own_per_waiting_frame() {
  local tivsim=$1 label=$2 totals=()
  for s in deciding-frame waiting-frames; do
    timeout -k 10 1800 valgrind --tool=callgrind --toggle-collect=OnPulse --callgrind-out-file=build/bench/$label.$s.out \
      "$tivsim" --plain --frame-ms 1 benchmarks/$s.scn >/dev/null 2>build/bench/$label.$s.log
    totals+=("$(callgrind_annotate --inclusive=yes build/bench/$label.$s.out 2>/dev/null | awk '
      function n(s) { gsub(",", "", s); return s + 0 }
      / \?\?\?:OnPulse / { total = n($1) }
      / \?\?\?:ParseMacroData / { host = n($1) }
      END { print total - host, host }')")
  done
  read -r decide_own decide_host <<<"${totals[0]}"
  read -r all_own all_host <<<"${totals[1]}"
  awk -v label="$label" -v a="$all_own" -v d="$decide_own" -v ah="$all_host" -v dh="$decide_host" 'BEGIN {
    printf "%-7s a frame of the delay: the plug-in itself %8.1f, the host expanding %9.1f instructions; the deciding frame itself %d\n",
      label, (a - d) / 2000, (ah - dh) / 2000, d }'
}
echo "== instructions of a frame of an accept's delay, 8 occupied slots (callgrind)"
before_delay=${KESTRIN_BEFORE_DELAY:-dc884e6}
rm -rf build/bench-before-delay
mkdir -p build/bench-before-delay/src
git archive "$before_delay" | tar -x -C build/bench-before-delay/src
cmake -S build/bench-before-delay/src -B build/bench-before-delay/build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRIN_TESTS=OFF >/dev/null
cmake --build build/bench-before-delay/build -j8 --target tivsim Kestrin >/dev/null
own_per_waiting_frame build/bench-before-delay/build/bin/tivsim before
own_per_waiting_frame build/bench/bin/tivsim now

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

echo "== commands through Kestrin.dll under Wine: before ($before) and now, side by side; each change against its floor"
# It exits non-zero when a goal is missed; the rest of the run still counts.
(cd build/windows/bin && timeout -k 10 1800 ../../../cmake/wine-run.sh ./profile_compare.exe 50 KestrinBefore.dll Kestrin.dll) \
  | tee build/bench/profile_compare.txt || echo "== some goal above was missed"
native_load=$(awk '/BM_LoadSettings\/100/ { print $2; exit }' build/bench/benchmarks.txt)
wine_load=$(awk '/^LoadSettings/ { print $(NF-2); exit }' build/bench/profile_compare.txt)
awk -v w="$wine_load" -v n="$native_load" 'BEGIN {
  printf "LoadSettings of 100 names: platform under Wine %.0f us, Kestrin native %.1f us: ratio %.0f\n", w, n / 1000, w / (n / 1000) }'
