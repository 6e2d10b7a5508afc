#!/usr/bin/env bash
# The plug-in in tivsim (natively, or the DLL under Wine) run by a user that
# may not read Kestrin.ini. Run as root, tivsim runs as uid/gid 65534 (with
# a Wine prefix and a home of its own) and the file starts as root's, mode
# 0600; otherwise the file is made mode 000. One interactive tivsim, driven
# step by step, meets the file unreadable at start (every option off: a
# stranger gets the popup, one "Cannot read" line, nothing written), then
# readable (loaded: a listed name is accepted), then unreadable during
# changes (each refused with the line, the file untouched, memory kept) and
# readable again (the next change lands, the list whole). Skipped (77) only
# when root cannot run a program as another user.
#   denied_settings_test.sh TIVSIM [EMULATOR...]
set -u
tivsim=$1
shift
emulator=("$@")
uid=65534
work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work/s" "$work/home" "$work/tmp"
sim_pid=
as=(env)
own_prefix=0
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  if [ "$own_prefix" = 1 ]; then
    for prefix in "$work/home/wine" "$work/home/wine64"; do
      [ -d "$prefix" ] || continue
      WINEPREFIX=$prefix timeout 30 "${as[@]}" wineserver -k 2>/dev/null
      WINEPREFIX=$prefix timeout 30 "${as[@]}" wineserver -w 2>/dev/null
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ]; then
  as=(setpriv --reuid=$uid --regid=$uid --clear-groups env HOME="$work/home" TMPDIR="$work/tmp")
  timeout 10 "${as[@]}" true 2>/dev/null || { echo "cannot run a program as uid $uid: skipped"; exit 77; }
  chown -R $uid:$uid "$work/s" "$work/home" "$work/tmp"
  timeout 10 "${as[@]}" test -w "$work/s" ||
    { echo "FAIL: uid $uid cannot enter $work (is a folder above it closed to others?)"; exit 1; }
  # The build may lie where only root may enter (a clone in /root): that
  # user runs copies of tivsim, the modules it loads from beside it and
  # the emulator's script.
  mkdir -p "$work/bin"
  cp "$(dirname "$tivsim")"/tivsim* "$(dirname "$tivsim")"/Kestrin.* "$work/bin/" || exit 1
  cp "$(dirname "$tivsim")"/TivMain.* "$work/bin/" 2>/dev/null
  tivsim=$work/bin/$(basename "$tivsim")
  if [ ${#emulator[@]} -gt 0 ] && [ -f "${emulator[0]}" ]; then
    # The 64-bit one hands on to wine-run.sh beside it.
    cp "${emulator[0]}" "$(dirname "${emulator[0]}")"/wine*-run.sh "$work/bin/" 2>/dev/null
    [ -f "$work/bin/$(basename "${emulator[0]}")" ] || exit 1
    emulator[0]=$work/bin/$(basename "${emulator[0]}")
  fi
  chmod -R a+rX "$work/bin"
  # Natively tivsim finds TivMain.so by the build's own path first.
  as+=(LD_LIBRARY_PATH="$work/bin")
  if [ ${#emulator[@]} -gt 0 ]; then
    own_prefix=1
    as+=(KESTRIN_WINEPREFIX="$work/home/wine" KESTRIN_WINEPREFIX64="$work/home/wine64")
  fi
  first_deny() { chown root:root "$ini"; chmod 600 "$ini"; }
  allow() { chown $uid:$uid "$ini"; chmod 644 "$ini"; }
else
  first_deny() { chmod 000 "$ini"; }
  allow() { chmod 644 "$ini"; }
fi
deny() { chmod 000 "$ini"; }
ini=$work/s/Kestrin.ini

# The folder as the program under test names it.
folder=$work/s
[ ${#emulator[@]} -gt 0 ] && folder="Z:${folder//\//\\}"
got=
fail() { echo "FAIL: $1"; printf '%s\n' "$got" | cut -c1-200; exit 1; }

# Every flag in normal form, as the built plug-in writes them where there
# was no file, so that the load has nothing to write back. Under Wine as
# another user this run also makes that user's prefix.
printf 'settings\n' > "$work/fresh.scn"
chmod 644 "$work/fresh.scn"
got=$(cd "$work/tmp" && timeout -k 5 150 "${as[@]}" "${emulator[@]}" "$tivsim" --plain "$work/fresh.scn" 2>&1) ||
  fail "tivsim failed on a new folder"
flags=$(tr -d '\r' <<<"$got" | sed -n -E 's/^file +([A-Za-z]+=(TRUE|FALSE))$/\1/p' |
  sed -e 's/^AutoAcceptEveryone=.*/AutoAcceptEveryone=FALSE/' -e 's/^AutoReject=.*/AutoReject=FALSE/')
grep -q '^AutoAcceptEveryone=FALSE$' <<<"$flags" && grep -q '^AutoReject=FALSE$' <<<"$flags" ||
  fail "the flags of a new file not shown: $flags"
{ printf '[Settings]\r\n'
  printf '%s\r\n' $flags
  printf 'AutoDelay=4\r\n[Names]\r\nName0=bob\r\nName1=alice\r\n'; } > "$ini"
cp "$ini" "$work/before"
identity=$(stat -c '%i %s %y' "$ini")
first_deny

coproc SIM { cd "$work/tmp" && exec timeout -k 5 120 "${as[@]}" "${emulator[@]}" "$tivsim" --plain -i --settings "$folder" 2>&1; }
sim_pid=$SIM_PID
marks=0
# Sends the lines of one step, then a line tivsim refuses (it says so on the
# spot), and takes the step's output up to that refusal into $got.
step() {
  marks=$((marks + 1))
  printf '%s\n' "$@" "zzmark$marks" >&"${SIM[1]}"
  got=
  local line
  while IFS= read -r -t 100 line <&"${SIM[0]}"; do
    line=${line%$'\r'}
    case $line in *"zzmark$marks"*) return 0 ;; esac
    got+="$line"$'\n'
  done
  fail "tivsim stopped answering at step $marks"
}
count() { grep -c "$@" <<<"$got"; }
# While the file is denied the test may not read it either (when not
# root): its inode, size and time say that nothing replaced or wrote it,
# and the bytes are compared once it is readable.
same_file() {
  [ "$(stat -c '%i %s %y' "$ini")" = "$identity" ] || fail "$1: the file changed"
  [ ! -r "$ini" ] || cmp -s "$ini" "$work/before" || fail "$1: the file changed"
  [ "$(ls -A "$work/s")" = "Kestrin.ini" ] || fail "$1: left beside the file: $(ls -A "$work/s")"
}
stranger=(frame 'open Ismay' 'item 9 "Jade Ring"' ready frame close frame)

# At start, nothing loaded yet: a stranger gets the popup, not an accept.
step "${stranger[@]}" 'frame 5'
[ "$(count 'Cannot read .*Kestrin.ini; keeping')" -eq 1 ] || fail "at start: not told once"
[ "$(count '^popup ')" -eq 1 ] || fail "at start: a stranger got no popup"
[ "$(count 'TRDW_Trade_Button')" -eq 0 ] || fail "at start: a stranger accepted"
same_file "at start"
step 'type /autotrade carl'
[ "$(count 'Cannot read .*Kestrin.ini; keeping')" -eq 1 ] || fail "a change at start: not told once"
[ "$(count -e 'Adding' -e 'Could not write')" -eq 0 ] || fail "a change at start tried"
same_file "a change at start"

# Readable again: loaded, so a listed name is accepted.
allow
step 'frame 2' open\ bob 'item 9 "Jade Ring"' ready frame 'type /autotrade list'
[ "$(count 'TRDW_Trade_Button')" -eq 1 ] || fail "readable again: bob not accepted"
grep -q 'There are <2> names' <<<"$got" || fail "readable again: the list not loaded"
[ "$(count 'Cannot read')" -eq 0 ] || fail "readable again: still told it cannot be read"
cmp -s "$ini" "$work/before" || fail "readable again: the load wrote the file"

# Unreadable during changes: each refused with the line, the file untouched.
deny
step 'type /autotrade carl' 'type /autotrade on' 'type /autotrade remove bob' "${stranger[@]}" 'type /autotrade list'
[ "$(count 'Cannot read .*Kestrin.ini; keeping')" -eq 3 ] || fail "changes while denied: not each told once"
[ "$(count -e 'Adding' -e 'is now' -e 'Removed' -e 'Could not write')" -eq 0 ] || fail "a change while denied tried"
[ "$(count '^popup ')" -eq 1 ] && [ "$(count 'TRDW_Trade_Button')" -eq 0 ] ||
  fail "while denied: a stranger accepted"
grep -q 'There are <2> names' <<<"$got" || fail "while denied: the list in memory changed"
allow
same_file "changes while denied"

# Readable again: the next change lands on the whole list.
step 'type /autotrade dave'
grep -q 'Adding < dave >' <<<"$got" || fail "readable again: the add did not land"
names=$(tr -d '\r' <"$ini" | sed -n 's/^Name[0-9]*=//p' | sort | tr '\n' ' ')
[ "$names" = "alice bob dave " ] || fail "readable again: the names in the file are $names"
grep -q '^AutoAcceptEveryone=FALSE' <(tr -d '\r' <"$ini") || fail "readable again: the flags in the file changed"
printf 'quit\n' >&"${SIM[1]}"
wait "$sim_pid"
status=$?
sim_pid=
[ "$status" -eq 0 ] || fail "tivsim ended with status $status"
echo ok
