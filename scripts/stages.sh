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

# failed_tests_output LOG: for each test ctest lists as failed (the first
# five), what the test itself printed, as ctest put it below the test's
# line: all of it up to 40 lines, else its lines that say what failed
# (gtest's failures, a script's FAIL lines, errors) and its last 15 lines;
# a test that printed nothing is said to have.
failed_tests_output() {
  local log=$1 name shown=0
  grep -q '^The following tests FAILED:' "$log" || return 0
  while IFS= read -r name; do
    [ "$shown" -lt 5 ] || { echo "(more failed tests: see the log)"; break; }
    shown=$((shown + 1))
    awk -v name="$name" '
      function starts(l) { return l ~ /^ *Start +[0-9]+: / || l ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / ||
                                  l ~ /^[0-9]+% tests passed/ || l ~ /^The following tests/ }
      inside && starts($0) { inside = 0; done = 1 }
      inside && /^[[:space:]]*$/ { next }
      inside { out[++n] = $0; next }
      !inside && !done && $0 ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        line = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line); split(line, w, " ")
        if (w[1] == name && $0 !~ /Passed/) { head = "output of " name " (" $0 ")"; inside = 1 }
      }
      END {
        if (head == "") exit
        print head
        if (n == 0) { print "(the test printed nothing)"; exit }
        if (n <= 40) { for (i = 1; i <= n; i++) print out[i]; exit }
        said = 0
        for (i = 1; i <= n && said < 20; i++)
          if (out[i] ~ /: Failure$|^FAIL|FAILED|[Ee]rror|not expected|differs|did not come|runtime error/) {
            print out[i]; said++
          }
        print "(" n " lines; the last 15:)"
        for (i = n - 14; i <= n; i++) print out[i]
      }
    ' "$log" | sed '2,$s/^/  | /'
  done < <(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p')
}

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
  failed_tests_output "$log"
  echo "last 30 lines:"
  tail -n 30 "$log" | sed 's/^/  | /'
  echo "---- end of FAIL: $name"
}

# stage_estimate KEY MINUTES: how long a stage may take here: what it took
# at the last run on this machine (kept in $stage_times), or else MINUTES,
# what it took on 2 processors with another build of the project beside
# it, scaled to the jobs here ($jobs, set by test.sh).
stage_times=${stage_times:-build/stage-times}
stage_estimate() {
  local key=$1 minutes=$2 last
  last=$(awk -F'\t' -v k="$key" '$1 == k { t = $2 } END { print t }' "$stage_times" 2>/dev/null || true)
  if [ -n "$last" ]; then
    printf 'took %dm%02ds at the last run here' $((last / 60)) $((last % 60))
  else
    awk -v m="$minutes" -v j="${jobs:-2}" 'BEGIN { e = m * 2 / j; if (e < 1) e = 1;
      printf "about %d min with %d jobs: %d min on 2 processors beside another build", e + 0.5, j, m }'
  fi
}

# stage NAME MINUTES COMMAND...: runs one stage, says how long it may take,
# keeps its output in a log of its own and its outcome and time for the
# summary (and the time for the next run's estimate); a failed stage gets a
# FAIL block.
stage() {
  local name=$1 minutes=$2
  shift 2
  local log key
  key=$(tr -cs 'a-zA-Z0-9' '-' <<<"${name%%:*}" | sed 's/-*$//')
  log=$logs/$(( ${#summary[@]} ))-$key.log
  echo
  echo "== $name ($(stage_estimate "$key" "$minutes"); log: $log)"
  local start=$SECONDS rc=0
  set +e
  "$@" 2>&1 | show_progress "$log"
  rc=${PIPESTATUS[0]}
  set -e
  local took=$((SECONDS - start))
  local outcome=ok
  if [ "$rc" -eq 0 ]; then
    { mkdir -p "$(dirname "$stage_times")" && printf '%s\t%d\n' "$key" "$took" >>"$stage_times"; } 2>/dev/null || true
  else
    outcome=FAIL
    failed=1
    fail_block "$name" "$log" "$rc"
  fi
  printf '   %s in %dm%02ds\n' "$outcome" $((took / 60)) $((took % 60))
  summary+=("$(printf '%-4s %3dm%02ds  %s' "$outcome" $((took / 60)) $((took % 60)) "$name")")
}

