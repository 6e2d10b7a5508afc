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
  out=$(timeout -k 5 60 $runner "$@" 2>&1 >/dev/null </dev/null)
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
check "not a module" 3 "cannot load" "$tivsim" --module "$work/not-a-module.so" "$s/starting-world.scn"
check "missing exports" 3 "does not export ShutdownPlugin OnPulse PelVersion" "$tivsim" --module "$fake" "$s/starting-world.scn"
check "unknown option" 2 "unknown option --frobnicate (tivsim --help lists the options)" "$tivsim" --frobnicate
check "no scenario" 2 "usage: tivsim" "$tivsim"

printf 'open Bob Smith\n' > "$work/open-blank.scn"
printf 'stack Bone Chips 12/20\n' > "$work/stack-blank.scn"
check "trader with a blank" 2 "open-blank.scn:1: open takes the trader's name; a name with blanks goes in double quotes: open \"Bob Smith\"" "$tivsim" "$work/open-blank.scn"
check "stack with a blank" 2 "a name with blanks goes in double quotes: stack \"Bone Chips\" 12/20" "$tivsim" "$work/stack-blank.scn"
check "name with a blank" 2 "a name with blanks goes in double quotes, such as item 9 \"Rusty Short Sword\"" "$tivsim" "$s/name-with-blank.scn"
check "coin before open" 2 "coin-before-open.scn:1: no trade window is open: coin comes after open" "$tivsim" "$s/coin-before-open.scn"
check "unknown command" 2 "unknown-command.scn:2: type: no command '/autotarde': the plug-in registered /autotrade" "$tivsim" "$s/unknown-command.scn"
check "trailing blanks shown" 1 "  got:      command /nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup \$" "$tivsim" --expect "$s/trailing-blank.scn"
check "only trailing blanks" 1 "they differ only in trailing blanks: the expect line has 0, the output 1" "$tivsim" --expect "$s/trailing-blank.scn"
check "passing run counts" 0 "starting-world.scn: 3 expect lines checked, all matched" "$tivsim" --expect "$s/starting-world.scn"
check "settings folder missing" 2 "--settings $work/nowhere: no such folder" "$tivsim" --settings "$work/nowhere" "$s/ini-lines.scn"

# --settings DIR with ini lines: an existing Kestrin.ini is kept unless asked.
mkdir -p "$work/settings"
printf '[Names]\r\nName0=keepme\r\n' > "$work/settings/Kestrin.ini"
check "ini lines keep a file" 2 "ini-lines.scn:1: the ini lines would replace" "$tivsim" --settings "$work/settings" "$s/ini-lines.scn"
if grep -q keepme "$work/settings/Kestrin.ini"; then
  echo "ok   ini lines keep a file: untouched"; passes=$((passes + 1))
else
  echo "FAIL ini lines keep a file: it was changed"; failures=$((failures + 1))
fi
check "ini lines replace when asked" 0 "" "$tivsim" --replace-settings --settings "$work/settings" "$s/ini-lines.scn"
if ! grep -q keepme "$work/settings/Kestrin.ini" && grep -q 'EchoTradeInfo=FALSE' "$work/settings/Kestrin.ini"; then
  echo "ok   ini lines replace when asked: replaced"; passes=$((passes + 1))
else
  echo "FAIL ini lines replace when asked: $(cat "$work/settings/Kestrin.ini")"; failures=$((failures + 1))
fi

# scn NAME TEXT: a small scenario in the work folder (TEXT with printf's escapes).
scn() { printf '%b' "$2" > "$work/$1.scn"; }

# What a scenario cannot mean is refused, with its line.
scn coin-twice 'open Ann\ncoin 5p 7p\n'
scn empty-stack 'stack Arrow 0/20\n'
scn second-open 'open Ann\nopen Bob\n'
for clock in 25:61:99 noon 24:00:00 12:60:00 12:00:60 9:00:00 12:00:00x; do
  scn clock-bad "type /autotrade list\ntime $clock\n"
  check "clock $clock refused" 2 "clock-bad.scn:2: time takes the clock as HH:MM:SS, 00:00:00 to 23:59:59" "$tivsim" "$work/clock-bad.scn"
done
out=$(timeout -k 5 60 $runner "$tivsim" --plain "$s/clock-edges.scn" 2>&1 | tr -d '\r')
if grep -qxF "chat     Trade from: <Ann> at 23:59:59" <<<"$out"; then
  echo "ok   clock edges taken"; passes=$((passes + 1))
else
  echo "FAIL clock edges taken: $out"; failures=$((failures + 1))
fi
check "coin of one kind twice" 2 "coin-twice.scn:2: coin gives each kind once: '5p' and '7p'" "$tivsim" "$work/coin-twice.scn"
check "stack of nothing" 2 "empty-stack.scn:1: stack takes an item name and COUNT/SIZE" "$tivsim" "$work/empty-stack.scn"
check "open on an open window" 2 "second-open.scn:2: a trade window is already open (with Ann, since line 1)" "$tivsim" "$work/second-open.scn"
check "record with expect" 2 "--record writes new expect lines and --expect checks the old ones" "$tivsim" --record --expect "$s/starting-world.scn"

# A trade Kestrin would have decided but never saw: closed before a frame,
# or opened before any frame saw the trade before it close.
scn closed-unseen 'open Ann\ncoin 1p\nready\nclose\nframe\n'
scn back-to-back 'open Ann\ncoin 1p\nready\nframe\nopen Bob\ncoin 2p\nready\nframe\n'
scn ready-at-end 'open Ann\ncoin 1p\nready\n'
check "trade closed before a frame" 0 "closed-unseen.scn:3: warning: the trade with Ann was ready here, but its window closed at line 4 before any frame ran" "$tivsim" "$work/closed-unseen.scn"
check "no frame between trades" 0 "back-to-back.scn:5: warning: no frame ran since the last trade's window closed" "$tivsim" "$work/back-to-back.scn"
check "trade ready at the end" 0 "ready-at-end.scn:3: warning: the trade with Ann was ready here, but the scenario ended before any frame ran" "$tivsim" "$work/ready-at-end.scn"
# and none where Kestrin has decided, or would not decide, the trade.
scn decided-then-closed 'type /autotrade delay 20\nopen Ann\ncoin 1p\nready\nframe\nunready\nready\nclose\nframe\n'
scn own-side-then-closed 'open Ann\ncoin 1p\nmyitem 1 Sword\nready\nclose\nframe\nopen Bob\ncoin 1p\nmycoin 1c\nready\nclose\n'
for quiet in decided-then-closed own-side-then-closed; do
  out=$(timeout -k 5 60 $runner "$tivsim" --plain "$work/$quiet.scn" 2>&1 >/dev/null)
  if [ $? -eq 0 ] && ! grep -q warning <<<"$out"; then
    echo "ok   no warning: $quiet"; passes=$((passes + 1))
  else
    echo "FAIL no warning: $quiet: $out"; failures=$((failures + 1))
  fi
done

# A byte-order mark from an editor is no part of the first directive.
scn with-mark '\xef\xbb\xbftype /autotrade echo\nexpect chat EchoTradeInfo is now: OFF\n'
check "byte-order mark" 0 "with-mark.scn: 1 expect lines checked, all matched" "$tivsim" --expect "$work/with-mark.scn"

# 'expect ...' passes over lines up to the next expected one, or to the end
# of the directive's output; a line that never comes after it still fails.
st='type /autotrade\nexpect chat Kestrin::Version [2.32] by Wendrel\n'
scn skip-middle "${st}expect ...\nexpect chat Status AutoDelay is Currently: 0 (0.00 secs)\nexpect ...\n"
scn skip-end "${st}expect ...\ntype /autotrade echo\nexpect chat EchoTradeInfo is now: OFF\n"
scn skip-missing "${st}expect ...\nexpect chat Status AutoDelay is Currently: 5 (0.50 secs)\n"
scn skip-missing-later "${st}expect ...\nexpect chat Status AutoDelay is Currently: 0 (0.00 secs)\nexpect chat Status AutoDelay is Currently: 0 (0.00 secs)\n"
scn skip-words 'type /autotrade\nexpect ... chat x\n'
check "expect ... in the middle" 0 "skip-middle.scn: 2 expect lines checked, all matched" "$tivsim" --expect "$work/skip-middle.scn"
check "expect ... to the end" 0 "skip-end.scn: 2 expect lines checked, all matched" "$tivsim" --expect "$work/skip-end.scn"
check "expect ... then a line that is not there" 1 "skip-missing.scn:4: expected output that did not come after the lines 'expect ...' passes over" "$tivsim" --expect "$work/skip-missing.scn"
check "expect ... passes over once" 1 "skip-missing-later.scn:5: output differs" "$tivsim" --expect "$work/skip-missing-later.scn"
check "expect ... takes nothing" 2 "skip-words.scn:2: 'expect ...' takes nothing after it" "$tivsim" "$work/skip-words.scn"

# Debug lines are compared only where a scenario expects them.
scn debug-expected 'type /autotrade echo\nexpect debug Kestrin Module Loaded\nexpect debug Initializing Kestrin\nexpect chat EchoTradeInfo is now: OFF\n'
scn debug-wrong 'type /autotrade echo\nexpect debug Kestrin Module Loaded\nexpect debug Starting Kestrin\n'
check "debug lines not compared" 0 "starting-world.scn: 3 expect lines checked, all matched" "$tivsim" --debug --expect "$s/starting-world.scn"
check "debug lines expected" 0 "debug-expected.scn: 3 expect lines checked, all matched" "$tivsim" --debug --expect "$work/debug-expected.scn"
check "debug lines compared" 1 "debug-wrong.scn:3: output differs" "$tivsim" --debug --expect "$work/debug-wrong.scn"
out=$(timeout -k 5 60 $runner "$tivsim" --plain --debug --expect "$s/starting-world.scn" 2>/dev/null)
if grep -q '^debug ' <<<"$out"; then
  echo "ok   debug lines shown"; passes=$((passes + 1))
else
  echo "FAIL debug lines shown: $out"; failures=$((failures + 1))
fi

# Natively the settings path in Kestrin's chat lines is written with '/'.
if [ -z "$runner" ]; then
  mkdir -p "$work/unreadable/Kestrin.ini"
  out=$(timeout -k 5 60 "$tivsim" --plain --settings "$work/unreadable" "$s/starting-world.scn" 2>&1)
  if grep -qF "Kestrin::Cannot read $work/unreadable/Kestrin.ini; keeping" <<<"$out"; then
    echo "ok   settings path shown with /"; passes=$((passes + 1))
  else
    echo "FAIL settings path shown with /: $out"; failures=$((failures + 1))
  fi
fi

# Three mistakes: all of them reported with their lines, nothing played.
scn three-mistakes 'type /autotrade list\ntime noon\nopen Ann\ncoin 5p 7p\nframe\ndance\n'
out=$(timeout -k 5 60 $runner "$tivsim" --plain "$work/three-mistakes.scn" 2>"$work/three.err")
rc=$?
err=$(tr -d '\r' <"$work/three.err")
if [ "$rc" -eq 2 ] && [ -z "$out" ] && grep -qF "three-mistakes.scn:2: time takes" <<<"$err" &&
   grep -qF "three-mistakes.scn:4: coin gives each kind once" <<<"$err" &&
   grep -qF "three-mistakes.scn:6: unknown directive 'dance'" <<<"$err" && [ "$(wc -l <<<"$err")" -eq 3 ]; then
  echo "ok   every mistake found before playing"; passes=$((passes + 1))
else
  echo "FAIL every mistake found before playing: status $rc, output: $out, errors: $err"; failures=$((failures + 1))
fi

# Several files: every one plays, and each gets a line at the end.
out=$(timeout -k 5 60 $runner "$tivsim" --plain --expect "$s/mismatch.scn" "$s/starting-world.scn" 2>&1)
rc=$?
out=$(tr -d '\r' <<<"$out")
if [ "$rc" -eq 1 ] && grep -qF "tivsim: 2 files:" <<<"$out" &&
   grep -qF "  $s/mismatch.scn: differs after 0 matched expect lines: $s/mismatch.scn:2: output differs" <<<"$out" &&
   grep -qF "  $s/starting-world.scn: 3 expect lines checked, all matched" <<<"$out"; then
  echo "ok   several files all played"; passes=$((passes + 1))
else
  echo "FAIL several files all played: status $rc: $out"; failures=$((failures + 1))
fi

# Every example plays without a warning, but for the one place where a
# window is closed and opened again between two frames on purpose: that
# one warning, and no other.
out=$(timeout -k 5 120 $runner "$tivsim" --plain --expect "$here"/../examples/*.scn 2>&1 >/dev/null)
warnings=$(grep "warning" <<<"$out" || true)
if [ -n "$out" ] && [ "$(wc -l <<<"$warnings")" -eq 1 ] \
   && grep -q "window-changes-hands.scn:70: warning: no frame ran since the last trade's window closed" <<<"$warnings"; then
  echo "ok   examples without warnings but the intended one"; passes=$((passes + 1))
else
  echo "FAIL examples without warnings but the intended one: $out"; failures=$((failures + 1))
fi

expect_out() { # name, text that must be in the output, output
  if grep -qF -- "$2" <<<"$3"; then
    echo "ok   $1"; passes=$((passes + 1))
  else
    echo "FAIL $1: want '$2' in: $3"; failures=$((failures + 1))
  fi
}

# --help: the starting world, and every directive on a line of its own.
help=$(timeout -k 5 60 $runner "$tivsim" --help 2>&1)
expect_out "help: starting world" "10 free slots, all 10 top-level slots" "$help"
expect_out "help: the kinds of expect lines" "chat, command, tell, popup, trade, file or debug" "$help"
expect_out "help: -i's own words" "there 'help'
                     lists the directives and 'quit'" "$help"
lines=$(timeout -k 5 60 $runner "$tivsim" --frobnicate 2>&1 | wc -l)
if [ "$lines" -eq 1 ]; then
  echo "ok   unknown option in one line"; passes=$((passes + 1))
else
  echo "FAIL unknown option in one line: $lines lines"; failures=$((failures + 1))
fi
for d in ini state free toplevel stack time open item coin myitem mycoin ready unready close frame wait type value settings expect; do
  if ! grep -qE "^  $d( |\$)" <<<"$help"; then
    echo "FAIL help: no line for directive $d"; failures=$((failures + 1))
  fi
done

# -i: help, quit, and the frame a ready waits for.
out=$(printf 'help\nopen Bob\ncoin 1p\nready\nquit\ntype /autotrade Carl\n' | timeout -k 5 60 $runner "$tivsim" --plain -i 2>&1)
expect_out "interactive help" "  frame [N]" "$out"
expect_out "interactive ready" "Kestrin sees it on the next frame: give 'frame'" "$out"
if grep -qF "Carl" <<<"$out" || grep -qF "unknown directive" <<<"$out"; then
  echo "FAIL interactive quit: lines after quit were played: $out"; failures=$((failures + 1))
else
  echo "ok   interactive quit"; passes=$((passes + 1))
fi

# -i: an expect line without --expect gets a note; with --expect a
# difference is shown, the output goes on and comparing goes on from the
# next expected line, and the end says how it went.
out=$(printf 'type /autotrade echo\nexpect chat EchoTradeInfo is now: ON\nquit\n' | timeout -k 5 60 $runner "$tivsim" --plain -i 2>&1)
expect_out "interactive expect without --expect" "stdin:2: note: expect lines are compared only with --expect" "$out"
printf 'type /autotrade echo\nexpect chat WRONG\ntype /autotrade echo\nexpect chat EchoTradeInfo is now: ON\ntype /autotrade echo\nquit\n' >"$work/typed"
out=$(timeout -k 5 60 $runner "$tivsim" --plain --expect -i <"$work/typed" 2>"$work/typed.err")
rc=$?
out=$(tr -d '\r' <<<"$out")
err=$(tr -d '\r' <"$work/typed.err")
if [ "$rc" -eq 1 ] && [ "$(grep -c 'EchoTradeInfo is now' <<<"$out")" -eq 3 ] && grep -qF -- "-- summary --" <<<"$out" &&
   [ "$(grep -c 'output differs' <<<"$err")" -eq 1 ] && grep -qF "stdin:5: output not expected" <<<"$err" &&
   grep -qxF "tivsim: stdin: 1 expect lines matched, 2 differences" <<<"$err"; then
  echo "ok   interactive expect goes on after a difference"; passes=$((passes + 1))
else
  echo "FAIL interactive expect goes on after a difference: status $rc, output: $out, errors: $err"; failures=$((failures + 1))
fi

# The outcome of a trade line in colour: green completed, red cancelled.
esc=$'\033'
scn closed 'open Ann\nclose\n'
out=$(timeout -k 5 60 $runner "$tivsim" --color "$s/starting-world.scn" "$work/closed.scn" 2>&1)
plain=$(timeout -k 5 60 $runner "$tivsim" --plain "$s/starting-world.scn" "$work/closed.scn" 2>&1)
if [[ $out == *"trade with Gil # Galad $esc[32mcompleted$esc[0m"* && $out == *"trade with Ann $esc[31mcancelled$esc[0m"* &&
      $plain == *"trade with Ann cancelled"* && $plain != *"$esc"* ]]; then
  echo "ok   trade outcome coloured"; passes=$((passes + 1))
else
  echo "FAIL trade outcome coloured: $(od -c <<<"$out" | grep -A2 -m2 ompleted)"; failures=$((failures + 1))
fi

# Colours: on a terminal unless NO_COLOR or TERM=dumb, none that a light
# background hides (white, plain yellow).
if [ -z "$runner" ] && command -v script >/dev/null; then
  # script hands the end of its input on only once the program has read
  # what came before, which a slow start can miss: every -i line ends
  # with quit, and the time limit stops what hangs anyway.
  on_tty() { timeout -k 5 60 script -qec "$*" /dev/null 2>&1; }
  colored=$(TERM=xterm on_tty "$tivsim" "$s/starting-world.scn")
  plain_no_color=$(NO_COLOR=1 TERM=xterm on_tty "$tivsim" "$s/starting-world.scn")
  plain_dumb=$(TERM=dumb on_tty "$tivsim" "$s/starting-world.scn")
  status=$(printf 'type /autotrade help\nquit\n' | TERM=xterm on_tty "$tivsim" --color -i)
  esc=$'\033'
  if [[ $colored == *"$esc["* && $plain_no_color != *"$esc"* && $plain_dumb != *"$esc"* ]]; then
    echo "ok   colours follow NO_COLOR and TERM"; passes=$((passes + 1))
  else
    echo "FAIL colours follow NO_COLOR and TERM"; failures=$((failures + 1))
  fi
  # -i edits lines and keeps a history when built with the line-editing
  # library: the up arrow brings the last line back.
  if [ "${TIVSIM_LINE_EDITING:-0}" = 1 ]; then
    out=$(printf 'type /autotrade Bob\n\033[A\nquit\n' | TERM=xterm on_tty "$tivsim" --plain -i)
    expect_out "interactive history" "Name < Bob > already exists in your list" "$out"
  fi
  if [[ $status == *"$esc[3"[0-9]m* || $status == *"$esc[38;5;"* ]] && [[ $status != *"$esc[37m"* && $status != *"$esc[33m"* ]]; then
    echo "ok   colours readable on a light background"; passes=$((passes + 1))
  else
    echo "FAIL colours readable on a light background: $(od -c <<<"$status" | head -20)"; failures=$((failures + 1))
  fi
fi

# -i plays directives from standard input and reports a bad line without stopping.
out=$(printf 'type /autotrade Bob\nbogus\ntype /autotrade list\nquit\n' | timeout -k 5 60 $runner "$tivsim" --plain -i 2>&1)
if grep -qF "stdin:2: unknown directive 'bogus'" <<<"$out" && grep -qF "chat     -- 'bob'" <<<"$out"; then
  echo "ok   interactive"
  passes=$((passes + 1))
else
  echo "FAIL interactive: $out"; failures=$((failures + 1))
fi

# The summary counts an accept that was cancelled because the offer changed
# during the delay as one decision, not as an accept and a refusal.
out=$(timeout -k 5 60 $runner "$tivsim" --plain "$here/../examples/swap-during-delay.scn" 2>&1 | tr -d '\r')
if grep -qxF "trades decided: 3 (accepted 3, refused 0)" <<<"$out" &&
   grep -qxF "  2 accepted with a delay, then cancelled: the offer changed during the delay" <<<"$out"; then
  echo "ok   summary of accepts cancelled on a changed offer"
  passes=$((passes + 1))
else
  echo "FAIL summary of accepts cancelled on a changed offer: $out"; failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
