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
check "ini lines keep a file" 2 "ini-lines.scn:3: the ini lines would replace" "$tivsim" --settings "$work/settings" "$s/ini-lines.scn"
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

expect_out() { # name, text that must be in the output, output
  if grep -qF -- "$2" <<<"$3"; then
    echo "ok   $1"; passes=$((passes + 1))
  else
    echo "FAIL $1: want '$2' in: $3"; failures=$((failures + 1))
  fi
}

# --help: the starting world, and every directive on a line of its own.
help=$(timeout 60 $runner "$tivsim" --help 2>&1)
expect_out "help: starting world" "10 free slots, all 10 top-level slots" "$help"
for d in ini state free toplevel stack time open item coin myitem mycoin ready unready close frame wait type value settings expect; do
  if ! grep -qE "^  $d( |\$)" <<<"$help"; then
    echo "FAIL help: no line for directive $d"; failures=$((failures + 1))
  fi
done

# -i: help, quit, and the frame a ready waits for.
out=$(printf 'help\nopen Bob\ncoin 1p\nready\nquit\ntype /autotrade Carl\n' | timeout 60 $runner "$tivsim" --plain -i 2>&1)
expect_out "interactive help" "  frame [N]" "$out"
expect_out "interactive ready" "Kestrin sees it on the next frame: give 'frame'" "$out"
if grep -qF "Carl" <<<"$out" || grep -qF "unknown directive" <<<"$out"; then
  echo "FAIL interactive quit: lines after quit were played: $out"; failures=$((failures + 1))
else
  echo "ok   interactive quit"; passes=$((passes + 1))
fi

# Colours: on a terminal unless NO_COLOR or TERM=dumb, none that a light
# background hides (white, plain yellow).
if [ -z "$runner" ] && command -v script >/dev/null; then
  on_tty() { script -qec "$*" /dev/null 2>&1; }
  colored=$(TERM=xterm on_tty "$tivsim" "$s/starting-world.scn")
  plain_no_color=$(NO_COLOR=1 TERM=xterm on_tty "$tivsim" "$s/starting-world.scn")
  plain_dumb=$(TERM=dumb on_tty "$tivsim" "$s/starting-world.scn")
  status=$(printf 'type /autotrade help\n' | TERM=xterm on_tty "$tivsim" --color -i)
  esc=$'\033'
  if [[ $colored == *"$esc["* && $plain_no_color != *"$esc"* && $plain_dumb != *"$esc"* ]]; then
    echo "ok   colours follow NO_COLOR and TERM"; passes=$((passes + 1))
  else
    echo "FAIL colours follow NO_COLOR and TERM"; failures=$((failures + 1))
  fi
  if [[ $status == *"$esc[3"[0-9]m* || $status == *"$esc[38;5;"* ]] && [[ $status != *"$esc[37m"* && $status != *"$esc[33m"* ]]; then
    echo "ok   colours readable on a light background"; passes=$((passes + 1))
  else
    echo "FAIL colours readable on a light background: $(od -c <<<"$status" | head -20)"; failures=$((failures + 1))
  fi
fi

# -i plays directives from standard input and reports a bad line without stopping.
out=$(printf 'type /autotrade Bob\nbogus\ntype /autotrade list\n' | timeout 60 $runner "$tivsim" --plain -i 2>&1)
if grep -qF "stdin:2: unknown directive 'bogus'" <<<"$out" && grep -qF "chat     -- 'bob'" <<<"$out"; then
  echo "ok   interactive"
  passes=$((passes + 1))
else
  echo "FAIL interactive: $out"; failures=$((failures + 1))
fi

# The summary counts an accept that was cancelled because the offer changed
# during the delay as one decision, not as an accept and a refusal.
out=$(timeout 60 $runner "$tivsim" --plain "$here/../examples/swap-during-delay.scn" 2>&1 | tr -d '\r')
if grep -qxF "trades decided: 3 (accepted 3, refused 0)" <<<"$out" &&
   grep -qxF "  2 accepted with a delay, then cancelled: the offer changed during the delay" <<<"$out"; then
  echo "ok   summary of accepts cancelled on a changed offer"
  passes=$((passes + 1))
else
  echo "FAIL summary of accepts cancelled on a changed offer: $out"; failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
