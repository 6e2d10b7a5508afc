#!/usr/bin/env bash
# Mutation testing of src/: plants the faults listed in
# tests/mutation/mutants.txt one at a time in private copies of the tree,
# rebuilds incrementally, runs the native suite and reports every fault the
# suite did not catch, with the score.
#
#   bash scripts/mutate.sh                 every mutant (maintainers)
#   bash scripts/mutate.sh --sample 16     a random handful, one Windows-only (CI); --seed S repeats one
#   bash scripts/mutate.sh --only ID ...   the named mutants
#   bash scripts/mutate.sh --list          the list, with what is stale
#   bash scripts/mutate.sh --help          every option
#
# The working tree is never written: each worker builds its own copy under
# build/mutation/ (kept between runs, so a second run rebuilds little).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec /usr/bin/python3 "$root/scripts/mutate.py" --root "$root" "$@"
