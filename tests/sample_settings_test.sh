#!/usr/bin/env bash
# The player's sample Kestrin.ini, loaded by the built plug-in: it reads as
# its comments say, and after changes through /autotrade every comment line
# is still there, in order, with the changed values.
set -u
tivsim=$1
sample=$2
scenario=$3
runner=${4:-}   # Wine for the Windows build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/Kestrin.ini"
failures=0

if ! timeout 120 $runner "$tivsim" --plain --expect --settings "$work" "$scenario" >"$work/out.txt" 2>&1; then
  echo "FAIL sample settings: the scenario did not play as expected:"; cat "$work/out.txt"
  failures=$((failures + 1))
else
  echo "ok   sample settings read as documented"
fi
if diff <(grep '^;' "$sample") <(grep '^;' "$work/Kestrin.ini") >"$work/diff.txt"; then
  echo "ok   comment lines kept"
else
  echo "FAIL comment lines lost or changed:"; cat "$work/diff.txt"
  failures=$((failures + 1))
fi
for line in 'ReportTradeReject=FALSE' 'AutoDelay=20' 'Name0=fenwick'; do
  if ! tr -d '\r' <"$work/Kestrin.ini" | grep -qxF "$line"; then
    echo "FAIL the file lacks $line:"; cat "$work/Kestrin.ini"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
