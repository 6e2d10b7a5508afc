#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a prefix of the build's own
# so that tests never depend on (or change) the user's Wine setup.
# KESTRIN_WINE_ARCH picks the prefix: win32 (the default) for 32-bit
# programs, win64 for 64-bit ones; each architecture has a prefix of its own.
# KESTRIN_WINE_REPORT=1 (ctest sets it for the test programs' cases) keeps
# Wine's own errors of loading a program and its DLLs, and says the status
# of a program that failed: a program that cannot start ends at once with
# status 53 (c0000135) and, with every message of Wine off, says nothing at
# all. The listing that ctest takes at build time leaves it unset, as do
# the tivsim checks, which count the lines a program writes.
set -eu
report=${KESTRIN_WINE_REPORT:-0}
if [ "$report" = 1 ]; then
  export WINEDEBUG=${WINEDEBUG:--all,err+module}
else
  export WINEDEBUG=${WINEDEBUG:--all}
fi
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
arch=${KESTRIN_WINE_ARCH:-win32}
case "$arch" in
  win32)
    export WINEPREFIX=${KESTRIN_WINEPREFIX:-${TMPDIR:-/tmp}/kestrin-wine-$(id -u)}
    loader=wine
    ;;
  win64)
    export WINEPREFIX=${KESTRIN_WINEPREFIX64:-${TMPDIR:-/tmp}/kestrin-wine64-$(id -u)}
    # Debian keeps the 64-bit loader out of PATH; /usr/bin/wine would start
    # the 32-bit one, which only hands 64-bit programs on to it.
    if [ -x /usr/lib/wine/wine64 ]; then
      loader=/usr/lib/wine/wine64
    elif command -v wine64 >/dev/null 2>&1; then
      loader=wine64
    else
      loader=wine
    fi
    ;;
  *)
    echo "wine-run.sh: KESTRIN_WINE_ARCH must be win32 or win64, not '$arch'" >&2
    exit 2
    ;;
esac
if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
  # Tests start in parallel: one of them makes the prefix, the others wait.
  # The architecture is named when the prefix is made; otherwise Wine would
  # pick it from whichever loaders happen to be installed.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
    WINEARCH=$arch "$loader" wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.kestrin-ready"
  fi
  flock -u 9
  exec 9>&-
fi
# The first program of a wineserver's session starts the session's
# services, and they keep that program's output open for as long as the
# session lasts. ctest waits for a test's output to close, so a test whose
# program came first lasted as long as other tests kept the server busy,
# up to its time limit. The server is started here instead, in a session
# of its own (a stopped test's group must not take it down), and a program
# with no output comes first; under the lock, so no test's program can
# come before it. The server stays a while after its last program, so that
# one program following another does not start a session each time.
# Status 2: the prefix has a running server already.
exec 9>"$WINEPREFIX.lock"
flock 9
if setsid "${WINESERVER:-wineserver}" -p10 </dev/null >/dev/null 2>&1; then
  "$loader" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
flock -u 9
exec 9>&-
if [ "$report" = 1 ]; then
  status=0
  "$loader" "$@" || status=$?
  if [ "$status" -eq 53 ]; then
    echo "wine-run.sh: $1 could not be started (status 53, c0000135: a DLL it needs did not load; Wine's lines above say which) in $WINEPREFIX" >&2
  elif [ "$status" -ne 0 ]; then
    echo "wine-run.sh: $1 ended with status $status under $loader in $WINEPREFIX" >&2
  fi
  exit "$status"
fi
exec "$loader" "$@"
