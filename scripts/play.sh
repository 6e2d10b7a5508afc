#!/usr/bin/env bash
# The main job: sets the machine up, builds Kestrin.so and tivsim, and plays
# a sample evening. Any other scenario files can be given instead.
set -euo pipefail
cd "$(dirname "$0")/.."
KESTRIN_NATIVE_ONLY=1 bash scripts/setup.sh
mkdir -p build
log=build/play-build.log
if ! { cmake --preset default && cmake --build --preset default --target tivsim Kestrin; } >"$log" 2>&1; then
  echo "play.sh: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- examples/busy-night.scn
fi
exec build/default/bin/tivsim "$@"
