#!/usr/bin/env bash
# The tests that build paths of a given length from the temporary folder
# give one verdict whatever its name: they are run with TMPDIR of every
# length from 5 to 60 characters ("/tmp/", then folders of /tmp of the
# length asked for).
#
#   tmpdir_lengths_test.sh PLUGIN_TESTS LIBRARY_TESTS
#
# Each folder is made by this script under a name of its own (picked at
# random until one is free), so that runs at once never share one, and
# removed at the end; only "/tmp/" itself is shared, and the tests make
# folders of their own inside it.
set -u
plugin_tests=$1
library_tests=$2
filter_plugin='Lifecycle.*'
filter_library='SettingsPath.*'

letters=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789
made=()
cleanup() {
  for d in "${made[@]}"; do
    rm -rf -- "$d"
  done
}
trap cleanup EXIT

# A new folder of /tmp whose full name is $1 characters long, in $tmp.
new_folder() {
  local attempt i name
  for attempt in $(seq 1 500); do
    name=
    for i in $(seq 1 $(($1 - 5))); do
      name+=${letters:$((RANDOM % ${#letters})):1}
    done
    if mkdir "/tmp/$name" 2>/dev/null; then
      tmp=/tmp/$name
      made+=("$tmp")
      return 0
    fi
  done
  return 1
}

failed=0
for length in $(seq 5 60); do
  if [ "$length" -eq 5 ]; then
    tmp=/tmp/
  else
    new_folder "$length" || { echo "FAIL: no free folder name of $length characters in /tmp"; failed=1; continue; }
  fi
  [ "${#tmp}" -eq "$length" ] || { echo "FAIL: $tmp is not $length characters long"; failed=1; continue; }
  for pair in "$plugin_tests|$filter_plugin" "$library_tests|$filter_library"; do
    program=${pair%|*}
    filter=${pair##*|}
    if ! out=$(TMPDIR=$tmp "$program" --gtest_filter="$filter" --gtest_brief=1 2>&1); then
      echo "FAIL with TMPDIR=$tmp (${length} characters): $program --gtest_filter=$filter"
      printf '%s\n' "$out" | grep -E 'Failure|Expected|Which is|FAILED' | head -20
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "the path tests pass with TMPDIR of every length from 5 to 60"
exit "$failed"
