#!/usr/bin/env bash
# What cmake/wine-run.sh guarantees of a program it runs: its status comes
# back, a program that fails having written nothing is told on stderr
# (whether its output goes to a file, a pipe or /dev/null, and only then),
# and the program runs with address space randomization off, so that the
# loader's heap never lies where Wine needs its fixed pages.
#   wine_run_test.sh EMULATOR TIVSIM
set -u
runner=$1
tivsim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
verdict() { # name, condition status (0 ok), what was seen
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1: $3"; failures=$((failures + 1)); fi
}
told="ended with status 3 having written nothing"

timeout 60 "$runner" cmd /c exit 3 >"$work/out" 2>"$work/err" </dev/null
rc=$?
[ "$rc" -eq 3 ] && [ ! -s "$work/out" ] && grep -qF "$told" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ]
verdict "silent failure told, output to files" $? "status $rc, errors: $(cat "$work/err")"

err=$(timeout 60 "$runner" cmd /c exit 3 2>&1 >/dev/null </dev/null)
rc=$?
[ "$rc" -eq 3 ] && grep -qF "$told" <<<"$err"
verdict "silent failure told, errors to a pipe, output to /dev/null" $? "status $rc, errors: $err"

both=$(timeout 60 "$runner" cmd /c exit 3 2>&1 </dev/null)
rc=$?
[ "$rc" -eq 3 ] && grep -qF "$told" <<<"$both" && [ "$(wc -l <<<"$both")" -eq 1 ]
verdict "silent failure told, output and errors to one pipe" $? "status $rc, seen: $both"

both=$(timeout 60 "$runner" cmd /c "echo said & exit 3" 2>&1 </dev/null)
rc=$?
[ "$rc" -eq 3 ] && grep -q said <<<"$both" && ! grep -q "wine-run.sh" <<<"$both"
verdict "a failure that wrote something is left as it is" $? "status $rc, seen: $both"

err=$(timeout 60 "$runner" "$tivsim" --frobnicate 2>&1 >/dev/null </dev/null)
rc=$?
[ "$rc" -eq 2 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "unknown option" <<<"$err"
verdict "a failure with its own message gets no other line" $? "status $rc, errors: $err"

lines=$(timeout 60 "$runner" "$tivsim" --help </dev/null | wc -l)
[ "$lines" -gt 10 ]
verdict "output through a pipe whole" $? "$lines lines"

# A program kept waiting on its input: its loader's personality, and a
# stop of the script handed on to it.
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
mkfifo "$work/in"
timeout 60 "$runner" "$tivsim" --plain -i <"$work/in" >"$work/out" 2>&1 &
watcher=$!
exec 7>"$work/in"
loader= personality=
for _ in $(seq 1 300); do
  for p in $(descendants "$watcher"); do
    # The loader itself (setarch, before it hands on, has the same words).
    case "$(readlink "/proc/$p/exe" 2>/dev/null)" in */wine|*/wine64|*/wine-preloader|*/wine64-preloader) ;; *) continue ;; esac
    if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q "tivsim.exe --plain -i"; then
      loader=$p personality=$(cat "/proc/$p/personality" 2>/dev/null)
    fi
  done
  [ -n "$personality" ] && break
  sleep 0.1
done
[ -n "$personality" ] && [ $((0x$personality & 0x0040000)) -ne 0 ]
verdict "the program runs with address space randomization off" $? "personality '${personality:-none found}'"
kill -TERM "$(pgrep -P "$watcher" | head -1)" 2>/dev/null   # the script (timeout's child)
wait "$watcher"
rc=$?
exec 7>&-
[ "$rc" -ne 0 ] && [ -n "$loader" ] && ! kill -0 "$loader" 2>/dev/null
verdict "a stopped script stops its program" $? "status $rc, loader ${loader:-not found}"

[ "$failures" -eq 0 ]
