#!/usr/bin/env bash
# The tests that build paths of a given length from the temporary folder
# give one verdict whatever its name: they are run with TMPDIR of every
# length from 5 to 60 characters ("/tmp/", then folders of /tmp of the
# length asked for).
#
#   tmpdir_lengths_test.sh PLUGIN_TESTS LIBRARY_TESTS
#
# Runs of this script on one machine take turns (a lock in /tmp), since the
# shortest names cannot be made unique; a folder the script made is removed
# again, one that was there is used as it is and left.
set -u
plugin_tests=$1
library_tests=$2
filter_plugin='Lifecycle.*'
filter_library='SettingsPath.*'

exec 9>/tmp/kestrin-tmpdir-lengths.lock
flock 9

name=Kestrin-tmpdir-lengths-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
made=()
cleanup() {
  for d in "${made[@]}"; do
    rm -rf -- "$d"
  done
}
trap cleanup EXIT

failed=0
for length in $(seq 5 60); do
  if [ "$length" -eq 5 ]; then
    tmp=/tmp/
  else
    tmp=/tmp/${name:0:$((length - 5))}
    if [ ! -d "$tmp" ]; then
      mkdir "$tmp" || { echo "FAIL: cannot make $tmp"; failed=1; continue; }
      made+=("$tmp")
    fi
  fi
  [ "${#tmp}" -eq "$length" ] || { echo "FAIL: $tmp is not $length characters long"; failed=1; continue; }
  for run in "$plugin_tests --gtest_filter=$filter_plugin" "$library_tests --gtest_filter=$filter_library"; do
    if ! out=$(TMPDIR=$tmp $run --gtest_brief=1 2>&1); then
      echo "FAIL with TMPDIR=$tmp (${length} characters): $run"
      printf '%s\n' "$out" | grep -E 'Failure|Expected|Which is|FAILED' | head -20
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "the path tests pass with TMPDIR of every length from 5 to 60"
exit "$failed"
