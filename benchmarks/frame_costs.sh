#!/usr/bin/env bash
# The plug-in's own instructions per kind of frame (callgrind), Kestrin now
# beside Kestrin at commit $KESTRIN_BEFORE_FRAMES (default f0d5ca4, built
# here from its sources) and beside the constant-text peer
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
cmake --build --preset bench -j4 --target tivsim Kestrin constant_text_peer >/dev/null
before=${KESTRIN_BEFORE_FRAMES:-f0d5ca4}
work=build/bench/frames
rm -rf "$work" && mkdir -p "$work/src"
git archive "$before" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF >/dev/null
cmake --build "$work/build" -j4 --target tivsim Kestrin >/dev/null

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

# Own instructions of one run: tivsim module settings scenario [frame-ms];
# settings "-" for a scenario that writes its own file.
own() {
  local tivsim=$1 module=$2 settings=$3 scenario=$4 ms=${5:-50} out where=()
  out=$(mktemp "$work/callgrind.XXXXXX")
  if [ "$settings" != - ]; then
    where=(--settings "$settings")
    cp -p "$settings/Kestrin.ini" "$settings/Kestrin.ini.kept"
  fi
  valgrind --tool=callgrind --toggle-collect=OnPulse --toggle-collect=ParseMacroData \
    --toggle-collect=HideDoCommand --callgrind-out-file="$out" \
    "$tivsim" --plain --module "$module" "${where[@]}" --frame-ms "$ms" "$scenario" >/dev/null 2>"$out.log"
  if [ "$settings" != - ]; then cp -p "$settings/Kestrin.ini.kept" "$settings/Kestrin.ini"; fi
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

for label in before now; do
  if [ $label = before ]; then bin=$work/build/bin; else bin=build/bench/bin; fi
  decide=$(own $bin/tivsim $bin/Kestrin.so "$work/plain" benchmarks/deciding-frame-plain.scn)
  one=$(own $bin/tivsim $bin/Kestrin.so - benchmarks/deciding-frame.scn 1)
  many=$(own $bin/tivsim $bin/Kestrin.so - benchmarks/waiting-frames.scn 1)
  upto=$(own $bin/tivsim $bin/Kestrin.so "$work/delay" benchmarks/press-frame-before.scn)
  press=$(own $bin/tivsim $bin/Kestrin.so "$work/delay" benchmarks/press-frame.scn)
  awk -v l=$label -v d=$decide -v o=$one -v m=$many -v u=$upto -v p=$press 'BEGIN {
    printf "%-7s deciding %8d   waiting %8.1f   press %8d\n", l, d, (m - o) / 2000, p - u }'
done
peer=$(own build/bench/bin/tivsim build/bench/bin/constant_text_peer.so "$work/plain" benchmarks/deciding-frame-plain.scn)
echo "peer    deciding $peer (the same 66 expansions from constant texts)"
