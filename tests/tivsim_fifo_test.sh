#!/usr/bin/env bash
# tivsim and the plug-in with a FIFO in place of Kestrin.ini: nothing blocks,
# the player is told the file cannot be read, and the FIFO is left alone.
set -u
tivsim=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/Kestrin.ini"
cat > "$dir/play.scn" <<'SCN'
type /autotrade report
type /autotrade bob
settings
SCN
out=$(timeout 30 "$tivsim" --plain --settings "$dir" "$dir/play.scn" 2>&1)
status=$?
fail() { echo "FAIL: $1"; echo "$out"; exit 1; }
[ $status -eq 124 ] && fail "tivsim hung on a FIFO"
[ $status -eq 0 ] || fail "exit status $status"
grep -q "Cannot read" <<<"$out" || fail "the player is not told"
grep -q "(not a regular file)" <<<"$out" || fail "the settings directive does not say what it found"
grep -q "settings file: not a regular file" <<<"$out" || fail "the summary does not say what it found"
[ -p "$dir/Kestrin.ini" ] || fail "the FIFO was replaced"
printf 'ini [Settings]\ntype /autotrade\n' > "$dir/ini.scn"
out=$(timeout 30 "$tivsim" --plain --settings "$dir" "$dir/ini.scn" 2>&1)
status=$?
[ $status -eq 124 ] && fail "tivsim hung writing ini lines into a FIFO"
[ $status -eq 2 ] || fail "ini lines into a FIFO: exit status $status, not 2"
echo "ok"
