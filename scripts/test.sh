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

# show_progress LOG: keeps a stage's whole output in LOG and shows, while it
# runs, its results as they come (a mutant's outcome, a fuzz target's, the
# tests' count) and at least every 20 s how far it has got (the last
# build step or test it saw).
show_progress() {
  local log=$1 line partial="" last="" shown=$SECONDS started=$SECONDS
  : >"$log"
  while :; do
    if IFS= read -r -t 5 line; then
      line=$partial$line
      partial=""
      printf '%s\n' "$line" >>"$log"
      if [[ $line =~ ^\[\ *[0-9]+/[0-9]+\]\ +(killed|KILLED|SURVIVED|equivalent|UNBUILDABLE|stale|error) ||
            $line =~ ^(ok\ \ \ fuzz|FAIL|Score:|mutate:|Survivors) || $line =~ tests\ passed,\ [0-9]+\ tests\ failed ]]; then
        printf '   %s\n' "${line:0:160}"
        shown=$SECONDS
        continue
      fi
      if [[ $line =~ ^\[[0-9]+/[0-9]+\]\  || $line =~ ^\ *[0-9]+/[0-9]+\ Test ]]; then
        last=$line
      fi
    else
      local status=$?
      partial+=$line
      [ "$status" -gt 128 ] || break
    fi
    if [ $((SECONDS - shown)) -ge 20 ]; then
      local took=$((SECONDS - started))
      printf '   ... %dm%02ds: %s\n' $((took / 60)) $((took % 60)) "$(cut -c1-120 <<<"${last:-still running}")"
      shown=$SECONDS
    fi
  done
  [ -z "$partial" ] || printf '%s\n' "$partial" >>"$log"
}

# The lines that say what failed, in the order they are looked for: a test's
# assertion or a broken invariant first, a tool's error next, and a failed
# test's name last.
failure_patterns=(
  ': Failure$|invariant broken|runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|==[0-9]+== (Invalid|Conditional|.*definitely lost)|Assertion .* failed|^FAIL |differs|not expected|did not come|SURVIVED'
  ': error:|^CMake Error|error: '
  '^FAILED: |ninja: build stopped|mutate: stopped'
  '\*\*\*Failed|\(Failed\)|Timeout|FAILED'
)

# fail_block NAME LOG STATUS: the first line that says what failed, with a
# few lines after it (followed into a log it points to), then the tail.
fail_block() {
  local name=$1 log=$2 rc=$3 hit="" pattern
  echo "---- FAIL: $name (status $rc; whole log: $log)"
  for pattern in "${failure_patterns[@]}"; do
    hit=$(grep -n -m1 -E -- "$pattern" "$log" || true)
    [ -z "$hit" ] || break
  done
  if [ -n "$hit" ]; then
    local at=${hit%%:*}
    echo "first failing line ($log:$at):"
    sed -n "${at},$((at + 6))p" "$log" | sed 's/^/  | /'
    # A line that points to another log ("see build/fuzz/settings.log"):
    # that log's own first failing line.
    local other
    other=$(sed -n "${at}p" "$log" | grep -o 'see [^ :]*\.log' | head -1 | cut -c5- || true)
    if [ -n "$other" ] && [ -f "$other" ]; then
      for pattern in "${failure_patterns[@]}"; do
        hit=$(grep -n -m1 -E -- "$pattern" "$other" || true)
        [ -z "$hit" ] || break
      done
      if [ -n "$hit" ]; then
        echo "first failing line in $other:${hit%%:*}:"
        sed -n "${hit%%:*},$((${hit%%:*} + 6))p" "$other" | sed 's/^/  | /'
      fi
    fi
  else
    echo "(no line in the log says what failed)"
  fi
  echo "last 30 lines:"
  tail -n 30 "$log" | sed 's/^/  | /'
  echo "---- end of FAIL: $name"
}

# stage NAME MINUTES COMMAND...: runs one stage, says how long it usually
# takes, keeps its output in a log of its own and its outcome and time for
# the summary; a failed stage gets a FAIL block.
stage() {
  local name=$1 minutes=$2
  shift 2
  local log
  log=$logs/$(( ${#summary[@]} ))-$(tr -cs 'a-zA-Z0-9' '-' <<<"${name%%:*}" | sed 's/-*$//').log
  echo
  echo "== $name (usually about ${minutes} min; log: $log)"
  local start=$SECONDS rc=0
  set +e
  "$@" 2>&1 | show_progress "$log"
  rc=${PIPESTATUS[0]}
  set -e
  local took=$((SECONDS - start))
  local outcome=ok
  if [ "$rc" -ne 0 ]; then
    outcome=FAIL
    failed=1
    fail_block "$name" "$log" "$rc"
  fi
  printf '   %s in %dm%02ds\n' "$outcome" $((took / 60)) $((took % 60))
  summary+=("$(printf '%-4s %3dm%02ds  %s' "$outcome" $((took / 60)) $((took % 60)) "$name")")
}

# suite PRESET: configure, build and test one preset.
suite() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" && ctest --preset "$1" -j "$jobs"
}

# One line a stage: its name, the minutes it usually takes with 8 jobs
# (building included), and its command.
fuzz_seconds=${KESTRIN_FUZZ_SECONDS:-60}
stage "native build and tests (warnings as errors, memcheck)" 2 suite ci
stage "mutation sample: faults planted in src/ that the native suite must catch" 4 bash scripts/mutate.sh --sample "${KESTRIN_MUTANTS:-16}"
stage "sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)" 2 suite asan
stage "fuzzing: each target on top of its corpus" $(((fuzz_seconds + 59) / 60 + 1)) bash scripts/fuzz.sh "$fuzz_seconds"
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
