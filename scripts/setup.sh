#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Safe to run again: packages already present are left alone.
set -euo pipefail

native=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev valgrind clang libclang-rt-14-dev)
windows=(g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine32 wine64 python3-pefile zip)

want=("${native[@]}")
if [ "${KESTRIN_NATIVE_ONLY:-0}" != 1 ]; then
  want+=("${windows[@]}")
fi

missing=()
for p in "${want[@]}"; do
  case "$p" in
    *:*) name=$p ;;
    wine32) name=wine32:i386 ;;
    *) name=$p ;;
  esac
  if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ "${KESTRIN_NATIVE_ONLY:-0}" != 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
pkgs=()
for p in "${missing[@]}"; do
  [ "$p" = wine32 ] && p=wine32:i386
  pkgs+=("$p")
done
$sudo apt-get install -y -q --no-install-recommends "${pkgs[@]}"
