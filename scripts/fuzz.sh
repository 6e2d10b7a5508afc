#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them, in parallel.
#   scripts/fuzz.sh SECONDS [TARGET...]   open-ended: each target for SECONDS on
#                                         top of fuzz/corpus/<target> and of what
#                                         earlier runs found (build/fuzz/corpus-<target>)
#   scripts/fuzz.sh --ci [TARGET...]      as CI runs it, the same on every machine:
#                                         each target over fuzz/corpus/<target>
#                                         alone, every input once, then
#                                         KESTRIN_FUZZ_RUNS inputs (default 20000)
#                                         mutated from seed KESTRIN_FUZZ_SEED (1)
# Targets: settings command trade (all by default). Findings go to
# build/fuzz/findings; each one goes into fuzz/corpus/<target> with its fix.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=open
if [ "${1:-}" = --ci ]; then
  mode=ci
  shift
else
  seconds=${1:-60}
  shift || true
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings command trade)
runs=${KESTRIN_FUZZ_RUNS:-20000}
seed=${KESTRIN_FUZZ_SEED:-1}
KESTRIN_NATIVE_ONLY=1 bash scripts/setup.sh
mkdir -p build/fuzz/findings
log=build/fuzz/build.log
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "${KESTRIN_JOBS:-$(nproc)}"; } >"$log" 2>&1; then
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
options=(-max_len=8192 -rss_limit_mb=4096 -print_final_stats=1)

# ci_run TARGET: the repository's corpus alone, so that nothing a machine
# kept from before counts. Its inputs are copied in the order of their
# names into a new folder, where libFuzzer also puts what it finds, so the
# repository's folder is only read. The time limit is far beyond what any
# input takes: only a hang trips it, not a slow machine. The values a run
# sees compared (file times, process ids, temporary names) differ from run
# to run, so libFuzzer is not let feed them back into its mutations
# (-use_cmp=0 -use_memmem=0), nor read the folder again on a timer
# (-reload=0): then one seed tries the same inputs everywhere.
ci_run() {
  local t=$1 bin=build/fuzz/bin/${1}_fuzzer
  local corpus=$TMPDIR/corpus-$t
  mkdir -p "$corpus"
  local f
  for f in $(cd "fuzz/corpus/$t" && LC_ALL=C ls); do
    cp "fuzz/corpus/$t/$f" "$corpus/$f"
  done
  "$bin" "${options[@]}" -timeout=120 -artifact_prefix="build/fuzz/findings/$t-" "fuzz/corpus/$t"/* &&
    "$bin" "${options[@]}" -timeout=120 -artifact_prefix="build/fuzz/findings/$t-" -seed="$seed" -runs="$runs" \
      -use_cmp=0 -use_memmem=0 -reload=0 "$corpus"
}

pids=()
for t in "${targets[@]}"; do
  if [ "$mode" = ci ]; then
    ci_run "$t" >"build/fuzz/$t.log" 2>&1 &
  else
    mkdir -p "build/fuzz/corpus-$t"
    build/fuzz/bin/${t}_fuzzer "${options[@]}" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="build/fuzz/findings/$t-" "build/fuzz/corpus-$t" "fuzz/corpus/$t" > "build/fuzz/$t.log" 2>&1 &
  fi
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    if [ "$mode" = ci ]; then
      inputs=$(ls "fuzz/corpus/$t" | wc -l)
      reached=$(grep -o 'DONE *cov: [0-9]* ft: [0-9]*' "build/fuzz/$t.log" | sed 's/DONE *//' || echo '?')
      echo "ok   fuzz $t: the $inputs inputs of fuzz/corpus/$t, then $runs runs from seed $seed ($reached), no finding"
    else
      executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$t.log" | grep -o '[0-9]*$' || echo '?')
      echo "ok   fuzz $t: ${seconds}s, $executed executions, no finding"
    fi
  else
    echo "FAIL fuzz $t: see build/fuzz/$t.log"; tail -30 "build/fuzz/$t.log"; status=1
  fi
done
exit $status
