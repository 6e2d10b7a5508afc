#!/usr/bin/env bash
# What tivsim tells a scenario writer: where output and mistakes are
# reported, the clock column, the trade line, the inventory rule, typed
# lines taken whole, suggestions, and what 'expect ...' passes over.
set -u
tivsim=$1
runner=${2:-}   # Wine for the Windows build
here=$(cd "$(dirname "$0")" && pwd)
s=$here/scenarios
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# run ARGS...: tivsim's status in rc, its output in out and its errors in
# err (CRs taken out, as Wine writes them).
run() {
  timeout 60 $runner "$tivsim" "$@" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}
verdict() { # name, condition status (0 ok), what was seen
  if [ "$2" -eq 0 ]; then
    echo "ok   $1"; passes=$((passes + 1))
  else
    echo "FAIL $1: $3"; failures=$((failures + 1))
  fi
}
has() { grep -qF -- "$1" <<<"$2"; }

# Output no expect line names is told at the directive that made it, also
# when the scenario ends after it.
run --plain --expect "$s/output-at-its-line.scn"
[ "$rc" -eq 1 ] && has "output-at-its-line.scn:2: output not expected" "$err" && ! has "scn:3:" "$err"
verdict "unexpected output told at its directive's line" $? "status $rc, errors: $err"
run --plain --expect "$s/output-at-the-end.scn"
[ "$rc" -eq 1 ] && has "output-at-the-end.scn:2: output not expected" "$err"
verdict "unexpected output at the end told at its directive's line" $? "status $rc, errors: $err"

# -i: one wrong expect line is one difference, however much output follows.
printf 'type /autotrade help\nexpect chat WRONG\nframe\nquit\n' >"$work/typed"
timeout 60 $runner "$tivsim" --plain --expect -i <"$work/typed" >"$work/out" 2>"$work/err"
rc=$?
err=$(tr -d '\r' <"$work/err")
[ "$rc" -eq 1 ] && [ "$(grep -c '^tivsim: stdin:[0-9]*: ' <<<"$err")" -eq 1 ] && has "stdin:2: output differs" "$err" &&
  has "0 expect lines matched, 1 differences" "$err"
verdict "interactive: one wrong expect told once" $? "status $rc, errors: $err"

# --time: each line starts with the host's clock as a time of the evening;
# without it, no clock.
run --plain --time "$s/clock-column.scn"
grep -qxF "20:00:00.000 chat     EchoTradeInfo is now: OFF" <<<"$out" &&
  grep -qxF "20:00:03.150 chat     EchoTradeInfo is now: ON" <<<"$out"
verdict "clock column" $? "status $rc, output: $out"
run --plain "$s/clock-column.scn"
grep -qxF "chat     EchoTradeInfo is now: OFF" <<<"$out"
verdict "no clock column unless asked" $? "output: $out"
run --help
has "--time" "$out" && has "20:00:03.150" "$out"
verdict "--help tells the clock column" $? "output: $out"

# The trade line: items (or "no items"), then coin (or "no coin").
run --plain --expect "$s/trade-line.scn"
[ "$rc" -eq 0 ]
verdict "trade line tells items and coin" $? "status $rc, errors: $err"

# close after a trade that completed: told what closed the window.
run --plain "$s/close-after-trade.scn"
[ "$rc" -eq 2 ] && has "close-after-trade.scn:6: no trade window is open: the trade with Dorn completed at line 5, and that closed its window" "$err"
verdict "close after a completed trade says what closed the window" $? "status $rc, errors: $err"

# free and toplevel held against each other, before anything plays.
for f in free-below-toplevel:2:"free 1 is fewer than the 2 empty top-level slots of line 1" \
         toplevel-above-free:2:"toplevel 2 is more than the 1 free slots of line 1"; do
  name=${f%%:*}; rest=${f#*:}; line=${rest%%:*}; what=${rest#*:}
  run --plain "$s/$name.scn"
  [ "$rc" -eq 2 ] && [ -z "$out" ] && has "$name.scn:$line: $what: an empty top-level slot is a free slot too, so free is at least toplevel" "$err"
  verdict "inventory settings checked: $name" $? "status $rc, output: $out, errors: $err"
done
run --plain --expect "$s/bag-takes-a-free-slot.scn"
[ "$rc" -eq 0 ]
verdict "a bag takes the free top-level slot it goes into" $? "status $rc, errors: $err"

# The blank command line of popup mode is explained.
run --help
has "popup mode" "$out" && has "a command line of one blank" "$out"
verdict "--help explains popup mode's blank command line" $? "output: $out"

# ini lines that would replace a file: told at the first ini line.
mkdir -p "$work/settings"
printf '[Names]\r\nName0=keepme\r\n' >"$work/settings/Kestrin.ini"
run --settings "$work/settings" "$s/ini-lines.scn"
[ "$rc" -eq 2 ] && has "ini-lines.scn:1: the ini lines would replace" "$err"
verdict "ini lines' mistake told at the ini line" $? "status $rc, errors: $err"

# type takes its line whole.
run --plain --expect "$s/type-whole-line.scn"
[ "$rc" -eq 0 ]
verdict "type takes its line whole" $? "status $rc, errors: $err"

# A slip of the keyboard gets a suggestion; a word like no directive none.
run --plain "$s/directive-slip.scn"
[ "$rc" -eq 2 ] && has "directive-slip.scn:2: unknown directive 'expekt': did you mean 'expect'?" "$err" &&
  has "directive-slip.scn:3: unknown directive 'fram': did you mean 'frame'?" "$err" &&
  has "directive-slip.scn:4: unknown directive 'dance' (tivsim --help lists the directives)" "$err"
verdict "unknown directives get a suggestion" $? "status $rc, errors: $err"

# 'expect ...' passes over option lines, and only them.
run --plain --expect "$s/options-passed-over.scn"
[ "$rc" -eq 0 ]
verdict "expect ... passes over option lines" $? "status $rc, errors: $err"
run --plain --expect "$s/other-lines-compared.scn"
[ "$rc" -eq 1 ] && has "other-lines-compared.scn:6: output differs" "$err" && has "got:      chat There are <0> name(s)" "$err"
verdict "expect ... compares the lines that are no option" $? "status $rc, errors: $err"
run --plain --expect "$s/names-compared.scn"
[ "$rc" -eq 1 ] && has "names-compared.scn:9: output differs" "$err" && has "got:      file Name0=ann" "$err"
verdict "expect ... compares the lines of [Names]" $? "status $rc, errors: $err"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
