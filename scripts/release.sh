#!/usr/bin/env bash
# Builds what a release needs and nothing else: Kestrin.dll and the player's
# zip for each Windows leg (32-bit, and 64-bit where the windows64 preset
# exists), then dist/SHA256SUMS. No test programs, so no googletest.
#   bash scripts/release.sh        (from a clone; writes dist/)
# SOURCE_DATE_EPOCH, when unset, is the last commit's time, so two runs on
# one commit give the same files byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(windows)
tools=(cmake ninja sha256sum i686-w64-mingw32-g++-posix)
if grep -q '"name": *"windows64"' CMakePresets.json; then
  presets+=(windows64)
  tools+=(x86_64-w64-mingw32-g++-posix)
fi

missing=()
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "release.sh: missing ${missing[*]}: run 'bash scripts/setup.sh' first" >&2
  exit 1
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! command -v git >/dev/null; then
    echo "release.sh: git is missing: run 'bash scripts/setup.sh' (it installs git), or set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  fi
  if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
    echo "release.sh: not a git clone: set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  fi
fi
have_git=false
command -v git >/dev/null && have_git=true
export SOURCE_DATE_EPOCH
# The zip's entries hold local times; one zone for every run.
export TZ=UTC
commit='?'
! $have_git || commit=$(git rev-parse --short HEAD 2>/dev/null || echo '?')
if $have_git && [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release.sh: warning: uncommitted changes; the files are not those of commit $commit" >&2
fi

rm -rf dist
mkdir -p dist
for preset in "${presets[@]}"; do
  dir=build/release-$preset
  log=build/release-$preset.log
  echo "== $preset: Kestrin.dll and its zip (commit $commit, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH)"
  rm -rf "$dir"
  mkdir -p build
  if ! { cmake --preset "$preset" -B "$dir" -DKESTRIN_TESTS=OFF &&
         cmake --build "$dir" --target Kestrin &&
         (cd "$dir" && cpack -G ZIP -B package); } >"$log" 2>&1; then
    echo "release.sh: the $preset build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  for zip in "$dir"/package/Kestrin-*.zip; do
    if [ -e "dist/$(basename "$zip")" ]; then
      echo "release.sh: two legs make $(basename "$zip"); each needs a zip name of its own" >&2
      exit 1
    fi
    cp "$zip" dist/
  done
done
(cd dist && sha256sum Kestrin-*.zip > SHA256SUMS)
echo "== dist/"
(cd dist && ls -l Kestrin-*.zip && cat SHA256SUMS)
