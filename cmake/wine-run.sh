#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a prefix of the build's own
# so that tests never depend on (or change) the user's Wine setup.
set -eu
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=${KESTRIN_WINEPREFIX:-${TMPDIR:-/tmp}/kestrin-wine-$(id -u)}
if [ ! -d "$WINEPREFIX" ]; then
  wineboot --init >/dev/null 2>&1 || true
fi
exec wine "$@"
