#!/usr/bin/env bash
# The main job: sets the machine up, builds Kestrin.so and tivsim, and plays
# a sample evening. Any other scenario files can be given instead.
set -euo pipefail
cd "$(dirname "$0")/.."
KESTRIN_NATIVE_ONLY=1 bash scripts/setup.sh
mkdir -p build
log=build/play-build.log
: >"$log"
# shellcheck source=progress.sh
source scripts/progress.sh
build() { cmake --preset default && cmake --build --preset default --target tivsim Kestrin; }
# What the build says goes to the terminal's error stream: the output is
# the evening's alone.
printf 'play.sh: building tivsim and Kestrin.so (log: %s) ... ' "$log" >&2
started=$SECONDS
if run_with_progress "play.sh:   " "$log" build >&2; then
  echo "done ($((SECONDS - started)) s)" >&2
else
  echo "FAILED" >&2
  echo "play.sh: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- examples/busy-night.scn
fi
exec build/default/bin/tivsim "$@"
