#!/usr/bin/env bash
# The plug-in in tivsim (natively, or the DLL under Wine) on a settings
# folder that is full, on one with room for a copy of the file but not for
# the change written into it, on a full one without the file (the whole new
# file written, in a copy on Windows), and on one that is read-only: all
# made for real on a small tmpfs of their own. No change is told as made,
# the file stays byte for byte what it was (or absent), nothing is left
# beside it, and with room (or writing) back the next change lands. Needs
# root to mount; skipped (77) otherwise.
#   settings_disk_faults.sh TIVSIM [EMULATOR...]
set -u
tivsim=$1
shift
work=$(mktemp -d)
disk=$work/disk
mkdir -p "$disk"
cleanup() { umount -l "$disk" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mount -t tmpfs -o size=256k kestrin "$disk" 2>/dev/null || { echo "cannot mount a tmpfs: skipped"; exit 77; }

# The folder as the program under test names it.
folder=$disk
[ $# -gt 0 ] && folder="Z:${disk//\//\\}"

fail() { echo "FAIL: $1"; grep -v "^  " <<<"$out" | cut -c1-200; exit 1; }
emulator=("$@")

# Every flag in normal form, as the built plug-in writes them where there
# was no file, so that the load below has nothing to write back.
printf 'settings\n' > "$work/fresh.scn"
out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain fresh.scn 2>&1) || fail "tivsim failed on a new folder"
flags=$(tr -d '\r' <<<"$out" | sed -n -E 's/^file +([A-Za-z]+=(TRUE|FALSE))$/\1/p' |
  sed -e 's/^AutoAcceptEveryone=.*/AutoAcceptEveryone=FALSE/' -e 's/^EchoTradeInfo=.*/EchoTradeInfo=FALSE/')
grep -q '^AutoAcceptEveryone=FALSE$' <<<"$flags" && grep -q '^ReportTradeReject=TRUE$' <<<"$flags" ||
  fail "the flags of a new file not shown: $flags"
start() {
  { printf '[Settings]\r\n'
    printf '%s\r\n' $flags
    printf 'AutoDelay=4\r\n[Notes]\r\nText=%060000d\r\n' 0
    printf '[Names]\r\nName0=bob\r\nName1=alice\r\n'; } > "$disk/Kestrin.ini"
  cp "$disk/Kestrin.ini" "$work/before"
}
cat > "$work/changes.scn" <<'SCN'
type /autotrade report
type /autotrade on
type /autotrade delay 30
type /autotrade carl
type /autotrade remove bob
type /autotrade
type /autotrade list
SCN
printf 'type /autotrade report\ntype /autotrade dave\n' > "$work/after.scn"
check_refused() {
  out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain --settings "$folder" changes.scn 2>&1) \
    || fail "$1: tivsim failed"
  [ "$(grep -c 'Could not write' <<<"$out")" -eq 5 ] || fail "$1: not every change told as not saved"
  grep -q -e 'is now' -e 'Adding' -e 'Removed' -e 'Delay is set' <<<"$out" && fail "$1: a change told as made"
  grep -q 'AutoAcceptEveryone is Currently: .*OFF' <<<"$out" || fail "$1: memory changed"
  grep -q 'ReportTradeReject is Currently: .*ON' <<<"$out" || fail "$1: memory changed"
  grep -q "There are <2> names" <<<"$out" || fail "$1: the list changed"
  cmp -s "$disk/Kestrin.ini" "$work/before" || fail "$1: the file changed"
  [ "$(ls -A "$disk" | grep -v -e '^Kestrin.ini$' -e '^filler$')" = "" ] || fail "$1: left beside the file: $(ls -A "$disk")"
}
check_lands() {
  out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain --settings "$folder" after.scn 2>&1) \
    || fail "$1: tivsim failed"
  grep -q 'ReportTradeReject is now: .*OFF' <<<"$out" || fail "$1: the change did not land"
  grep -q 'Adding < dave >' <<<"$out" || fail "$1: the add did not land"
}

start
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
check_refused "full disk"
rm -f "$disk/filler"
check_lands "room again"

# Room for one copy of the file and no more: the change that makes it a
# page longer is cut short by the full disk as it is written (on Windows
# into the copy, whose write the platform reports as done); moved over the
# file, the copy would lose its end.
page=$(getconf PAGESIZE)
{ printf '[Settings]\r\n'
  printf '%s\r\n' $flags
  printf '[Names]\r\nName0=bob\r\nName1=alice\r\n[Notes]\r\nText='; } > "$work/head"
pad=$((2 * page - 3 - $(stat -c %s "$work/head") - 2))
{ cat "$work/head"; printf "%0${pad}d\r\n" 0; } > "$disk/Kestrin.ini"

# Runs SCENARIO ($2) on a disk with room for one copy of the file and no
# more, then with room: the change ($3, what tivsim says when it lands) is
# refused with the file and memory ($4, a line of the status after it) as
# they were and nothing beside the file, then lands with the file whole.
room_for_a_copy_only() {
  cp "$disk/Kestrin.ini" "$work/before"
  dd if=/dev/zero of="$disk/reserve" bs="$page" count=2 2>/dev/null
  dd if=/dev/zero of="$disk/filler" bs="$page" 2>/dev/null
  rm -f "$disk/reserve"
  out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain --settings "$folder" "$2" 2>&1) \
    || fail "$1: tivsim failed"
  grep -q 'Could not write' <<<"$out" || fail "$1: the change not told as not saved"
  grep -q "$3" <<<"$out" && fail "$1: the change told as made"
  grep -q "$4" <<<"$out" || fail "$1: memory changed"
  cmp -s "$disk/Kestrin.ini" "$work/before" || fail "$1: the file changed"
  [ "$(ls -A "$disk" | grep -v -e '^Kestrin.ini$' -e '^filler$')" = "" ] || fail "$1: left beside the file: $(ls -A "$disk")"
  rm -f "$disk/filler"
  out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain --settings "$folder" "$2" 2>&1) \
    || fail "$1, then room: tivsim failed"
  grep -q "$3" <<<"$out" || fail "$1, then room: the change did not land"
  grep -q 'Text=0*$' <(tr -d '\r' < "$disk/Kestrin.ini") || fail "$1, then room: the file lost its end"
}
printf 'type /autotrade carl\ntype /autotrade list\n' > "$work/grow.scn"
room_for_a_copy_only "room for a copy only" grow.scn 'Adding < carl >' "There are <2> names"

# The same for a key's write: a file of exactly two pages, which a toggle
# from TRUE to FALSE makes one byte longer.
{ cat "$work/head"; printf "%0$((2 * page - $(stat -c %s "$work/head") - 2))d\r\n" 0; } > "$disk/Kestrin.ini"
printf 'type /autotrade report\ntype /autotrade\n' > "$work/toggle.scn"
room_for_a_copy_only "room for a copy only, a key" toggle.scn 'ReportTradeReject is now: .*OFF' \
  'ReportTradeReject is Currently: .*ON'

# No file, and a full disk: the file the start writes and the whole new
# file each change writes are never made, the changes are told as not
# saved and never as written again, and nothing is left in the folder.
rm -f "$disk/Kestrin.ini"
dd if=/dev/zero of="$disk/filler" bs="$page" 2>/dev/null
printf 'type /autotrade report\ntype /autotrade carl\ntype /autotrade\n' > "$work/new.scn"
out=$(cd "$work" && timeout 120 "${emulator[@]}" "$tivsim" --plain --settings "$folder" new.scn 2>&1) \
  || fail "no file, full disk: tivsim failed"
[ "$(grep -c 'Could not write' <<<"$out")" -eq 2 ] || fail "no file, full disk: not every change told as not saved"
grep -q -e 'is now' -e 'Adding' -e 'wrote it again' <<<"$out" && fail "no file, full disk: a change told as made"
grep -q 'ReportTradeReject is Currently: .*ON' <<<"$out" || fail "no file, full disk: memory changed"
grep -q "There are <0> name" <<<"$out" || fail "no file, full disk: the list changed"
[ "$(ls -A "$disk" | grep -v -e '^filler$')" = "" ] || fail "no file, full disk: left in the folder: $(ls -A "$disk")"
rm -f "$disk/filler"
check_lands "room for a new file"

start
mount -o remount,ro "$disk" || fail "cannot make the folder read-only"
check_refused "read-only folder"
mount -o remount,rw "$disk"
check_lands "writable again"
echo ok
