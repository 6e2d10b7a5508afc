#!/usr/bin/env bash
# Builds everything and runs every test: the native suite (warnings as
# errors, and memcheck), the sanitizer suite, the fuzz targets for a short
# while, and the Windows DLL under Wine. Each stage runs even when one
# before it failed; the summary at the end shows them all.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

echo "== setup: the packages the build and the tests need (scripts/setup.sh)"
echo "   nothing to do when they are installed; on a fresh machine it asks apt"
echo "   for about 1.5 GB (compilers, MinGW-w64, Wine) and takes several minutes"
bash scripts/setup.sh

summary=()
failed=0

# stage NAME MINUTES COMMAND...: runs one stage, says how long it usually
# takes, and keeps its outcome and time for the summary.
stage() {
  local name=$1 minutes=$2
  shift 2
  echo
  echo "== $name (usually about ${minutes} min)"
  local start=$SECONDS rc=0
  "$@" || rc=$?
  local took=$((SECONDS - start))
  local outcome=ok
  if [ "$rc" -ne 0 ]; then
    outcome=FAIL
    failed=1
  fi
  summary+=("$(printf '%-4s %3dm%02ds  %s' "$outcome" $((took / 60)) $((took % 60)) "$name")")
}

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
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
