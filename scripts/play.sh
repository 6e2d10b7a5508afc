#!/usr/bin/env bash
# The main job: sets the machine up, builds Kestrin.so and tivsim, and plays
# a sample evening. Any other scenario files can be given instead.
set -euo pipefail
cd "$(dirname "$0")/.."
KESTRIN_NATIVE_ONLY=1 bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tivsim Kestrin >/dev/null
if [ $# -eq 0 ]; then
  set -- examples/busy-night.scn
fi
exec build/default/bin/tivsim "$@"
