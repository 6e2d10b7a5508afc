#!/usr/bin/env bash
# Builds everything and runs every test: the native suite (warnings as
# errors, and memcheck), the sanitizer suite, the fuzz targets for a short
# while, and the Windows DLL under Wine. Each stage runs even when one
# before it failed; its output goes to a log in build/test-logs/, its
# progress and results to the terminal, and a FAIL block shows the line
# that says what failed. The summary at the end shows every stage and the
# setup, with their times.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

echo "== setup: the packages the build and the tests need (scripts/setup.sh)"
echo "   none when they are installed; a fresh Debian 12 machine measured 148 packages,"
echo "   430 MB to download, 2.4 GB on disk and 34 s; setup says what apt will do here"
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

# One line a stage: its name, the minutes it usually takes with 8 jobs
# (building included), and its command.
stage "native build and tests (warnings as errors, memcheck)" 2 suite ci
stage "mutation sample: faults planted in src/ that the native suite must catch" 4 bash scripts/mutate.sh --sample "${KESTRIN_MUTANTS:-16}" --seed "${KESTRIN_MUTANTS_SEED:-1}"
stage "sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)" 2 suite asan
stage "fuzzing: each target over the repository's corpus, then a fixed number of runs from a fixed seed" 2 bash scripts/fuzz.sh --ci
if [ -f cmake/i686-w64-mingw32.cmake ]; then
  stage "Kestrin.dll for 32-bit Windows, tested under Wine" 3 suite windows
fi

if [ -f cmake/x86_64-w64-mingw32.cmake ]; then
  stage "Kestrin.dll for 64-bit Windows, tested under 64-bit Wine" 2 suite windows64
fi

echo
echo "== summary (logs in $logs/)"
printf '%s\n' "${summary[@]}"
printf '     %3dm%02ds  in all\n' $((SECONDS / 60)) $((SECONDS % 60))
exit $failed
