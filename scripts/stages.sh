# The stages of scripts/test.sh: each one's output kept in a log of its
# own, its progress shown while it runs, a FAIL block when it fails, and a
# line for the summary. Sourced; it uses the caller's summary (an array of
# lines, one added a stage), failed (set to 1 when a stage fails) and logs
# (the folder of the logs).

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
      local took=$((SECONDS - started)) where="still running"
      if [[ $last =~ ^\ *([0-9]+)/([0-9]+)\ Test ]]; then
        where="${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} tests done"
      elif [[ $last =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        where="building: step ${BASH_REMATCH[1]} of ${BASH_REMATCH[2]}"
      fi
      printf '   ... %dm%02ds: %s\n' $((took / 60)) $((took % 60)) "$where"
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

