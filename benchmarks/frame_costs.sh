#!/usr/bin/env bash
# The plug-in's own instructions per kind of frame (callgrind), Kestrin now
# beside Kestrin at each commit of $KESTRIN_BEFORE_FRAMES (default f0d5ca4;
# several separated by blanks; each built here from its sources) and beside
# the constant-text peer
# (constant_text_peer.cpp): "own" is what OnPulse runs with the host's
# services it calls (ParseMacroData, HideDoCommand) left out (callgrind
# stops counting inside them), so that what the simulated game does with an
# expansion or a command line is not counted.
#   deciding: the frame that decides an accept without delay, 66 expansions
#   waiting:  a frame of an accept's delay, 8 occupied slots (2,000 frames)
#   press:    the frame at the deadline that presses the accept
# Settings files are settled (an hour old, in normal form), so a frame's
# look at the file is one look and never a load. See docs/performance.md.
set -euo pipefail
cd "$(dirname "$0")/.."
export TMPDIR=${TMPDIR:-/tmp}
cmake --preset bench >/dev/null
cmake --build --preset bench -j3 --target tivsim Kestrin constant_text_peer >/dev/null
# One commit or several, separated by blanks, each a row of its own.
before=${KESTRIN_BEFORE_FRAMES:-f0d5ca4}
work=build/bench/frames
rm -rf "$work" && mkdir -p "$work"
for commit in $before; do
  mkdir -p "$work/$commit/src"
  git archive "$commit" | tar -x -C "$work/$commit/src"
  cmake -S "$work/$commit/src" -B "$work/$commit/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF >/dev/null
  cmake --build "$work/$commit/build" -j3 --target tivsim Kestrin >/dev/null
done

# A settled settings folder holding options, in the form Kestrin writes.
settled() {
  local dir=$1 lines=$2
  mkdir -p "$dir"
  printf '%b' "$lines" | sed 's/^/ini /' > "$dir/make.scn"
  build/bench/bin/tivsim --plain --settings "$dir" "$dir/make.scn" >/dev/null
  touch -d '1 hour ago' "$dir/Kestrin.ini"
}
settled "$work/plain" '[Settings]\nAutoDelay=0\nEchoTradeInfo=FALSE\n'
settled "$work/delay" '[Settings]\nAutoDelay=150\nEchoTradeInfo=FALSE\n'

# The scenarios whose counts are taken one from the other, under names of
# one length: the program's arguments are on its stack, so names of two
# lengths would place every buffer of the frames on the stack apart, and a
# string function's cost depends on where its text lies (near the end of a
# page it takes a slower path): the difference would not be the frames'
# alone. For the same reason each run gets the same short environment
# (own() below), whatever the caller's, KESTRIN_BEFORE_FRAMES included,
# with a temporary folder named from here: the stack then depends on
# nothing outside the checkout.
mkdir -p "$work/tmp"
cp benchmarks/deciding-frame.scn "$work/waiting-one.scn"
cp benchmarks/waiting-frames.scn "$work/waiting-all.scn"
cp benchmarks/press-frame-before.scn "$work/press-upto.scn"
cp benchmarks/press-frame.scn "$work/press-full.scn"

# Own instructions of one run: tivsim module settings scenario [frame-ms];
# settings "-" for a scenario that writes its own file.
own() {
  local tivsim=$1 module=$2 settings=$3 scenario=$4 ms=${5:-50} out where=()
  out=$(mktemp "$work/callgrind.XXXXXX")
  if [ "$settings" != - ]; then
    where=(--settings "$settings")
    cp -p "$settings/Kestrin.ini" "$settings/Kestrin.ini.kept"
  fi
  env -i PATH=/usr/bin:/bin TMPDIR="$work/tmp" valgrind --tool=callgrind --toggle-collect=OnPulse --toggle-collect=ParseMacroData \
    --toggle-collect=HideDoCommand --callgrind-out-file="$out" \
    "$tivsim" --plain --module "$module" "${where[@]}" --frame-ms "$ms" "$scenario" >/dev/null 2>"$out.log"
  if [ "$settings" != - ]; then cp -p "$settings/Kestrin.ini.kept" "$settings/Kestrin.ini"; fi
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

for label in $before now; do
  if [ $label = now ]; then bin=build/bench/bin; else bin=$work/$label/build/bin; fi
  decide=$(own $bin/tivsim $bin/Kestrin.so "$work/plain" benchmarks/deciding-frame-plain.scn)
  one=$(own $bin/tivsim $bin/Kestrin.so - "$work/waiting-one.scn" 1)
  many=$(own $bin/tivsim $bin/Kestrin.so - "$work/waiting-all.scn" 1)
  upto=$(own $bin/tivsim $bin/Kestrin.so "$work/delay" "$work/press-upto.scn")
  press=$(own $bin/tivsim $bin/Kestrin.so "$work/delay" "$work/press-full.scn")
  awk -v l=$label -v d=$decide -v o=$one -v m=$many -v u=$upto -v p=$press 'BEGIN {
    printf "%-8s deciding %8d   waiting %8.1f   press %8d\n", l, d, (m - o) / 2000, p - u }'
done
peer=$(own build/bench/bin/tivsim build/bench/bin/constant_text_peer.so "$work/plain" benchmarks/deciding-frame-plain.scn)
echo "peer     deciding $peer (the same 66 expansions from constant texts)"
