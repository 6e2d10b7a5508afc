#!/usr/bin/env bash
# Builds everything and runs every test: the native suite (warnings as
# errors, and memcheck), the sanitizer suite, the fuzz targets for a short
# while, and the Windows DLL under Wine. Each stage runs even when one
# before it failed; its output goes to a log in build/test-logs/, its
# progress and results to the terminal, and a FAIL block shows the line
# that says what failed. The summary at the end shows every stage and the
# setup, with their times.
#
# What runs is scaled by the machine: the job count by the processors this
# run may use (nproc: taskset's limit included), the mutation sample by
# those processors less their share of the machine's load. Every kind of
# check runs on every machine; KESTRIN_MUTANTS sets the sample's size.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)
jobs=$cores
[ "$jobs" -le 8 ] || jobs=8
online=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "$cores")
load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo 0)
# The processors left to this run: the machine's load spread evenly over
# all its processors, this run's share of it taken off (at least one).
free=$(awk -v c="$cores" -v o="$online" -v l="$load" \
  'BEGIN { s = l / o; if (s > 1) s = 1; f = c * (1 - s); if (f < 1) f = 1; printf "%.1f", f }')
# Two mutants a free processor, 4 to 16.
mutants=$(awk -v f="$free" 'BEGIN { n = int(2 * f + 0.5); if (n < 4) n = 4; if (n > 16) n = 16; print n }')
mutants=${KESTRIN_MUTANTS:-$mutants}
# One mutation worker (one copy of the tree to build) on a small machine.
mutant_workers=2
[ "${free%.*}" -ge 3 ] || mutant_workers=1
export KESTRIN_JOBS=$jobs
echo "== this machine: $cores processors for this run (of $online), load $load: $jobs jobs, $free processors free;"
echo "   $mutants mutants in the mutation sample (16 with 8 free; KESTRIN_MUTANTS=N sets it)"

echo "== setup: the packages the build and the tests need (scripts/setup.sh)"
echo "   none when they are installed; setup says what apt will do here. A fresh Debian 12"
echo "   root (debootstrap) measured 277 packages, 621 MB to download, 3,270 MB on disk and 55 s"
echo "   (199 packages, 455 MB, 2,517 MB after play.sh) on the 15-core development machine, January 2027"
setup_start=$SECONDS
setup_rc=0
bash scripts/setup.sh || setup_rc=$?
setup_took=$((SECONDS - setup_start))
[ "$setup_rc" -eq 0 ] || exit "$setup_rc"

summary=("$(printf '%-4s %3dm%02ds  %s' ok $((setup_took / 60)) $((setup_took % 60)) "setup (scripts/setup.sh)")")
failed=0
logs=build/test-logs
mkdir -p "$logs"

# stage NAME MINUTES COMMAND...: scripts/stages.sh.
# shellcheck source=stages.sh
source scripts/stages.sh

# suite PRESET: configure, build and test one preset.
suite() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" && ctest --preset "$1" -j "$jobs"
}

# One line a stage: its name, the minutes it took (building included) on
# 2 processors beside another build of the project (taskset -c 0,1, a fresh
# clone, 4 mutants; January 2027: see docs/testing.md; the mutation stage's
# for the mutants it runs here), and its command.
stage "native build and tests (warnings as errors, memcheck)" 3 suite ci
stage "mutation sample: faults planted in src/ that the native suite must catch" $(( (8 * mutants + 3) / 4 )) bash scripts/mutate.sh --sample "$mutants" --seed "${KESTRIN_MUTANTS_SEED:-1}" --jobs "$mutant_workers" --cpus "$jobs"
stage "sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)" 2 suite asan
stage "fuzzing: each target over the repository's corpus, then a fixed number of runs from a fixed seed" 2 bash scripts/fuzz.sh --ci
if [ -f cmake/i686-w64-mingw32.cmake ]; then
  stage "Kestrin.dll for 32-bit Windows, tested under Wine" 6 suite windows
fi

if [ -f cmake/x86_64-w64-mingw32.cmake ]; then
  stage "Kestrin.dll for 64-bit Windows, tested under 64-bit Wine" 7 suite windows64
fi

echo
echo "== summary (logs in $logs/)"
printf '%s\n' "${summary[@]}"
printf '     %3dm%02ds  in all, on %s processors at load %s (now %s)\n' $((SECONDS / 60)) $((SECONDS % 60)) \
  "$cores" "$load" "$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo '?')"
[ "$mutants" -ge 16 ] || echo "     scaled to this machine: $mutants mutants of the usual 16 (KESTRIN_MUTANTS=16 runs them all)"
exit $failed
