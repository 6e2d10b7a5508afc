#!/usr/bin/env bash
# Builds everything and runs every test: the native suite (warnings as
# errors, and memcheck), the sanitizer suite, the fuzz targets for a short
# while, and the Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== native build and tests"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

echo "== mutation sample: faults planted in src/ that the native suite must catch"
bash scripts/mutate.sh --sample "${KESTRIN_MUTANTS:-16}"

echo "== sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzing: each target on top of its corpus"
bash scripts/fuzz.sh "${KESTRIN_FUZZ_SECONDS:-60}"

if [ -f cmake/i686-w64-mingw32.cmake ]; then
  echo "== Kestrin.dll for 32-bit Windows, tested under Wine"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  ctest --preset windows -j "$jobs"
fi
