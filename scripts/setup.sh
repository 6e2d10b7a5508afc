#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: packages already present are left alone.
#
# It prints a line a step, with what apt will fetch and how much; the package
# manager's own output goes to a log (KESTRIN_SETUP_LOG, by default
# /tmp/kestrin-setup.log), shown whole only when a step fails.
set -euo pipefail

native=(git cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev valgrind clang libclang-rt-14-dev libreadline-dev)
windows=(g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine32 wine64 python3-pefile zip)

want=("${native[@]}")
if [ "${KESTRIN_NATIVE_ONLY:-0}" != 1 ]; then
  want+=("${windows[@]}")
fi

missing=()
for p in "${want[@]}"; do
  case "$p" in
    wine32) name=wine32:i386 ;;
    *) name=$p ;;
  esac
  if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$name")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#want[@]} packages are installed"
  exit 0
fi

log=${KESTRIN_SETUP_LOG:-/tmp/kestrin-setup.log}
: >"$log"
started=$SECONDS

# shellcheck source=progress.sh
source "$(dirname "$0")/progress.sh"

# step TEXT COMMAND...: one line for the step (and one at least every 20 s
# while it runs); the whole log if it fails.
step() {
  local text=$1
  shift
  printf 'setup: %s ... ' "$text"
  local start=$SECONDS
  if run_with_progress "setup:   " "$log" "$@"; then
    echo "done ($((SECONDS - start)) s)"
  else
    echo "FAILED"
    echo "setup: the package manager's whole log ($log):"
    cat "$log"
    echo "setup: FAILED: $text; the log is $log"
    exit 1
  fi
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
echo "setup: ${#missing[@]} of ${#want[@]} packages to install: ${missing[*]}"
if [ "${KESTRIN_NATIVE_ONLY:-0}" != 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "adding the i386 architecture for 32-bit Wine" $sudo dpkg --add-architecture i386
fi
step "reading the package lists (apt-get update)" $sudo apt-get update -q

# What apt will do, in its own figures, before it does it.
plan=$($sudo apt-get install --print-uris -y -q --no-install-recommends "${missing[@]}" 2>>"$log" || true)
count=$(sed -n 's/.* \([0-9][0-9]*\) newly installed.*/\1/p' <<<"$plan")
fetch=$(sed -n 's/^Need to get \([^ ]* [^ /]*\).*/\1/p' <<<"$plan")
disk=$(sed -n 's/^After this operation, \([^ ]* [^ ]*\) of additional disk space.*/\1/p' <<<"$plan")
step "installing ${count:-?} packages with what they need (${fetch:-? MB} to download, ${disk:-? MB} on disk)" \
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done in $((SECONDS - started)) s (log: $log)"
