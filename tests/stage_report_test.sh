#!/usr/bin/env bash
# scripts/test.sh's stages: a failed stage's FAIL block shows the line that
# says what failed, however far above the log's end it is, and a stage's
# outcome and log reach the summary.
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
summary=()
failed=0
logs=$work/logs
mkdir -p "$logs"
# shellcheck source=../scripts/stages.sh
source "$root/scripts/stages.sh"
failures=0
passes=0

filler() { for i in $(seq 40); do echo "filler line $i"; done; }
# Each fake stage prints what a real tool prints when it fails.
gtest_failure() {
  echo "[1/2] Building CXX object tests/a.o"
  echo "  7/140 Test  #7: Settings.Something ..........***Failed    0.02 sec"
  echo "[ RUN      ] Settings.Something"
  echo "/src/tests/settings_test.cpp:88: Failure"
  echo "Expected equality of these values:"
  echo "  planted"
  filler
  echo "99% tests passed, 1 tests failed out of 140"
  return 8
}
compile_error() {
  echo "FAILED: src/CMakeFiles/kestrin_core.dir/config/x.cpp.o"
  echo "/usr/bin/c++ -c x.cpp"
  echo "/src/config/x.cpp:12:5: error: 'planted' was not declared in this scope"
  filler
  echo "ninja: build stopped: subcommand failed."
  return 1
}
fuzz_invariant() {
  printf 'INFO: seed corpus\n#1000 pulse\ninvariant broken: a load of a normalised file gives what memory holds\n==7== ERROR: libFuzzer: deadly signal\n' > "$work/settings.log"
  filler > /dev/null
  echo "ok   fuzz command: 60s, 1000 executions, no finding"
  echo "FAIL fuzz settings: see $work/settings.log"
  echo "==7== ERROR: libFuzzer: deadly signal"
  return 1
}
passing() { echo "100% tests passed, 0 tests failed out of 3"; }

# case NAME COMMAND WANT...: the FAIL block (the output up to its "last 30
# lines:") holds each WANT.
case_() {
  local name=$1 command=$2
  shift 2
  local out head ok=1 want
  out=$(stage "$name" 1 "$command")
  head=${out%%last 30 lines:*}
  for want in "$@"; do
    [[ $head == *"$want"* ]] || ok=0
  done
  if [ "$ok" = 1 ]; then
    echo "ok   $name"; passes=$((passes + 1))
  else
    echo "FAIL $name: want $* in: $head"; failures=$((failures + 1))
  fi
}

case_ "an assertion above the tail" gtest_failure "---- FAIL: an assertion above the tail (status 8" \
  ".log:4):
  | /src/tests/settings_test.cpp:88: Failure" "Expected equality of these values:" "  planted"
case_ "a compiler error before the build tool's line" compile_error \
  ".log:3):
  | /src/config/x.cpp:12:5: error: 'planted' was not declared"
case_ "a broken invariant in the log a line points to" fuzz_invariant \
  "  | FAIL fuzz settings: see $work/settings.log" \
  "first failing line in $work/settings.log:3:" "  | invariant broken: a load of a normalised file gives"

# The summary: a line a stage, with its outcome; a passing stage has no FAIL
# block; the whole output is in the stage's log.
summary=()
failed=0
out=$(stage "passing stage" 1 passing)
stage "passing stage" 1 passing >/dev/null
stage "failing stage" 1 compile_error >/dev/null
if [[ $out != *"FAIL"* ]] && [[ ${summary[0]} == "ok "*"passing stage" ]] && [[ ${summary[1]} == "FAIL"*"failing stage" ]] &&
   [ "$failed" = 1 ] && grep -qF "ninja: build stopped" "$logs"/*failing-stage.log; then
  echo "ok   summary and logs"; passes=$((passes + 1))
else
  echo "FAIL summary and logs: failed=$failed, summary: ${summary[*]}, output: $out"; failures=$((failures + 1))
fi

# A real ctest run with a test whose child never exits, one that fails
# printing nothing and one that fails with a line of its own: the hang
# fails within its limit, every failed test's own output (or that there
# was none) is in the FAIL block, and the next stage still runs.
mkdir -p "$work/project"
# A length of sleep of this run's own, to find its process by.
never=$((1000000 + $$))
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(hang NONE)
enable_testing()
add_test(NAME hangs COMMAND bash -c "echo planted hang started; sleep $never & wait")
set_tests_properties(hangs PROPERTIES TIMEOUT 3)
add_test(NAME silent COMMAND false)
add_test(NAME speaks COMMAND bash -c "echo the planted reason; exit 1")
add_test(NAME fine COMMAND true)
set_tests_properties(silent speaks fine PROPERTIES TIMEOUT 30)
CMAKE
cmake -G Ninja -S "$work/project" -B "$work/project/build" >/dev/null
hang_stage() { ctest --test-dir "$work/project/build" --output-on-failure -j 2; }
summary=()
failed=0
began=$SECONDS
out=$(stage "stage with a hang" 1 hang_stage; stage "next stage" 1 passing; declare -p summary)
took=$((SECONDS - began))
head=${out%%last 30 lines:*}
if [ "$took" -lt 60 ] && [[ $head == *"---- FAIL: stage with a hang"* ]] &&
   [[ $head == *"output of hangs ("*"Timeout"*"  | planted hang started"* ]] &&
   [[ $head == *"output of silent ("*"  | (the test printed nothing)"* ]] &&
   [[ $head == *"output of speaks ("*"  | the planted reason"* ]] && [[ $head != *"output of fine"* ]] &&
   [[ $out == *"== next stage"* ]] && [[ $out == *'[1]="ok '*"next stage"* ]] &&
   ! pgrep -f "sleep $never\$" >/dev/null; then
  echo "ok   a hang fails its test in its limit, each failed test's output shown, the next stage runs"; passes=$((passes + 1))
else
  echo "FAIL a hang fails its test in its limit ($took s): $out"; failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
