#!/usr/bin/env bash
# tivsim on bad input: each case must fail with its exit status and a
# message naming the problem, never crash or hang.
set -u
tivsim=$1
fake=$2
runner=${3:-}   # Wine for the Windows build
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() { # name, expected status, expected message part, command...
  local name=$1 status=$2 part=$3
  shift 3
  local out rc
  out=$(timeout 60 $runner "$@" 2>&1 >/dev/null </dev/null)
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$part" <<<"$out"; then
    echo "FAIL $name: status $rc (want $status), message: $out (want: $part)"
    failures=$((failures + 1))
  else
    echo "ok   $name"
    passes=$((passes + 1))
  fi
}

head -c 3000 /dev/urandom > "$work/binary.scn"; printf '\0' >> "$work/binary.scn"
head -c 2000000 /dev/zero | tr '\0' '#' > "$work/huge.scn"
printf 'just text\n' > "$work/not-a-module.so"

s=$here/scenarios
check "missing file" 2 "missing.scn: cannot open" "$tivsim" "$work/missing.scn"
check "empty file" 2 "empty scenario" "$tivsim" "$s/empty.scn"
check "binary file" 2 "a binary file" "$tivsim" "$work/binary.scn"
check "huge file" 2 "too large" "$tivsim" "$work/huge.scn"
check "a directory" 2 "not a regular file" "$tivsim" "$work"
check "unknown directive" 2 "unknown-directive.scn:2: unknown directive 'dance'" "$tivsim" "$s/unknown-directive.scn"
check "slot out of range" 2 "slot-out-of-range.scn:3: item takes a slot (9 to 16)" "$tivsim" "$s/slot-out-of-range.scn"
check "negative count" 2 "negative-count.scn:1: free takes the number of free inventory slots, 0 or more" "$tivsim" "$s/negative-count.scn"
check "negative coin" 2 "negative-coin.scn:3: coin is written as amounts" "$tivsim" "$s/negative-coin.scn"
check "open quote" 2 "open-quote.scn:1: a quote is not closed" "$tivsim" "$s/open-quote.scn"
check "no window" 2 "no-window.scn:2: no trade window is open" "$tivsim" "$s/no-window.scn"
check "expect mismatch" 1 "mismatch.scn:2: output differs" "$tivsim" --expect "$s/mismatch.scn"
check "not a module" 3 "cannot load" "$tivsim" --module "$work/not-a-module.so" "$s/unknown-directive.scn"
check "missing exports" 3 "does not export ShutdownPlugin OnPulse PelVersion" "$tivsim" --module "$fake" "$s/unknown-directive.scn"
check "unknown option" 2 "unknown option --frobnicate" "$tivsim" --frobnicate
check "no scenario" 2 "usage: tivsim" "$tivsim"

# -i plays directives from standard input and reports a bad line without stopping.
out=$(printf 'type /autotrade Bob\nbogus\ntype /autotrade list\n' | timeout 60 $runner "$tivsim" --plain -i 2>&1)
if grep -qF "stdin:2: unknown directive 'bogus'" <<<"$out" && grep -qF "chat     -- 'bob'" <<<"$out"; then
  echo "ok   interactive"
  passes=$((passes + 1))
else
  echo "FAIL interactive: $out"; failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
