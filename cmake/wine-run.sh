#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a prefix of the build's own
# so that tests never depend on (or change) the user's Wine setup.
set -eu
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=${KESTRIN_WINEPREFIX:-${TMPDIR:-/tmp}/kestrin-wine-$(id -u)}
if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
  # Tests start in parallel: one of them makes the prefix, the others wait.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.kestrin-ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec wine "$@"
