#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each on top of its seed corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   (default 60 seconds; settings command trade)
# New inputs go to build/fuzz/corpus-<target>; findings to build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings command trade)
KESTRIN_NATIVE_ONLY=1 bash scripts/setup.sh
mkdir -p build/fuzz/findings
log=build/fuzz/build.log
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$log" 2>&1; then
  echo "FAIL fuzz: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
# The targets' settings folders go into a folder of this run's own, removed
# at the end even when a target crashed; in memory where there is room, as a
# rewrite per command is the cost, not fsync.
base=/tmp
[ -w /dev/shm ] && base=/dev/shm
TMPDIR=$(mktemp -d "$base/kestrin-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus-$t"
  build/fuzz/bin/${t}_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="build/fuzz/findings/$t-" -print_final_stats=1 \
    "build/fuzz/corpus-$t" "fuzz/corpus/$t" > "build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$t.log" | grep -o '[0-9]*$' || echo '?')
    echo "ok   fuzz $t: ${seconds}s, $runs executions, no finding"
  else
    echo "FAIL fuzz $t: see build/fuzz/$t.log"; tail -30 "build/fuzz/$t.log"; status=1
  fi
done
exit $status
