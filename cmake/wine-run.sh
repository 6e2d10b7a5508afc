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
# the tivsim checks, which count the lines a program writes. In either
# case a program that ends with a status other than 0 having written
# nothing to its output or errors is told on stderr (stdout is left as the
# program wrote it).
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
# Wine programs start with the address space laid out without chance. The
# 64-bit loader finds no preloader (this Wine package has none), so nothing
# keeps 0x7ffe0000, where every Windows program's shared user data must
# go, free of the loader's own heap. The kernel puts that heap at random
# within 1 GB above the loader (at 0x7d000000), and its first 132 KB
# covered that page in about one start in 7,700: Wine said "failed to map
# the shared user data: c0000018" as an error of its own (off here) and
# ended with status 1 before any of the program's code ran, a test failing
# with no word at all. Without randomization (setarch -R, which the
# programs Wine starts inherit) the heap follows the loader, 47 MB below
# that page, at every start.
fixed=(setarch -R)
"${fixed[@]}" true 2>/dev/null || fixed=()
if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
  # Tests start in parallel: one of them makes the prefix, the others wait.
  # The architecture is named when the prefix is made; otherwise Wine would
  # pick it from whichever loaders happen to be installed.
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kestrin-ready" ]; then
    if [ ${#fixed[@]} -eq 0 ]; then
      echo "wine-run.sh: address space randomization cannot be turned off for Wine here (setarch -R); about one start of a 64-bit program in 7,700 will end at once with status 1, having run nothing" >&2
    fi
    WINEARCH=$arch "${fixed[@]}" "$loader" wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.kestrin-ready"
  fi
  flock -u 9
  exec 9>&-
fi
# The prefix's wineserver is started here, never by Wine itself, and it
# never ends on its own while a program may still come:
# - Wine stops a server some seconds after its last program (Debian's
#   wineserver gives 0 s to a server that Wine starts itself), and a program
#   that comes while it stops can lose its connection and end at once,
#   before any of its own code ran, with status 0 or 1 and no word (a test
#   that passed or failed having run nothing); one that comes a moment
#   later starts a server of its own, with no delay at all, and so on.
# - So the server is started persistent (-p), in a session of its own (a
#   stopped test's group must not take it down), and a companion started
#   with it (the stopper, also in a session of its own) stops it once no
#   program has run for KESTRIN_WINE_IDLE seconds (10): it holds the
#   prefix's lock while it stops the server and waits for its end, and a
#   program holds the prefix's busy lock (shared) from before the lock is
#   let go until it ends, so no program ever meets a server that is ending.
# - The first program of a session starts the session's services, and they
#   keep that program's output open for as long as the session lasts (ctest
#   waits for a test's output to close: up to its time limit); so a program
#   with no output comes first, under the lock.
# Descriptors 8 and 9 (the locks) are closed for every Wine process: the
# session's services would hold them for as long as they live.
idle=${KESTRIN_WINE_IDLE:-10}
wineserver=${WINESERVER:-wineserver}
busy=$WINEPREFIX.busy
stopper_pid=$WINEPREFIX.stopper
if [ "${1:-}" = --stopper ]; then
  # In a session of its own, holding no descriptor of any test's.
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && [ "$fd" -lt 255 ] && eval "exec $fd>&-"
  done
  # It makes no file: once the prefix is removed, it ends.
  free=0
  while sleep 1; do
    exec 9<"$WINEPREFIX.lock"
    flock 9
    exec 8<"$busy"
    if flock -n -x 8; then free=$((free + 1)); else free=0; fi
    if [ "$free" -ge "$idle" ]; then
      "$wineserver" -k 8>&- 9>&- </dev/null >/dev/null 2>&1 || true
      "$wineserver" -w 8>&- 9>&- </dev/null >/dev/null 2>&1 || true
      rm -f "$stopper_pid"
      exit 0
    fi
    exec 8>&- 9>&-
  done
fi
exec 9>"$WINEPREFIX.lock"
flock 9
watched=0
pid=$(cat "$stopper_pid" 2>/dev/null || true)
if [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- ' --stopper' &&
   tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
  watched=1
else
  # A server that no stopper watches (Wine's own, or one an earlier script
  # started) would end on its own, whenever: it is stopped now, when no
  # program of the prefix runs. (One that does run means the stopper was
  # killed: its server is this script's, and a new stopper takes it over.)
  exec 8>>"$busy"
  if flock -n -x 8; then
    "$wineserver" -k 8>&- 9>&- </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w 8>&- 9>&- </dev/null >/dev/null 2>&1 || true
  fi
  exec 8>&-
fi
# Status 2: the prefix's server is running (the stopper's, which stays
# while this lock is held).
status=0
setsid "$wineserver" -p 8>&- 9>&- </dev/null >/dev/null 2>&1 || status=$?
case "$status" in
  0) "${fixed[@]}" "$loader" cmd /c exit 8>&- 9>&- </dev/null >/dev/null 2>&1 || true ;;
  2) ;;
  *) echo "wine-run.sh: the wineserver of $WINEPREFIX could not be started (status $status)" >&2
     exit 1 ;;
esac
if [ "$watched" = 0 ]; then
  setsid bash "$0" --stopper 8>&- 9>&- </dev/null >/dev/null 2>&1 &
  echo $! >"$stopper_pid"
fi
# The program (and only it) holds the busy lock: the loader keeps the
# descriptor for as long as it runs.
exec 8>>"$busy"
flock -s 8
flock -u 9
exec 9>&-
# What the caller sees of the program's output, so that a program that
# fails having written nothing is told: a regular file's size, or the bytes
# passed on through a pipe of this script's (counted by dd, which hands on
# each piece as it comes) given to the program in place of the caller's
# pipe. A terminal is left to the program (a person sees what comes).
tmp=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
id_of() { stat -L -c %d:%i:%t:%T "/proc/$$/fd/$1" 2>/dev/null || echo -; }
kind=() size=() counters=() seen=1
for fd in 1 2; do
  if [ -f "/proc/$$/fd/$fd" ]; then
    kind[fd]=file size[fd]=$(stat -L -c %s "/proc/$$/fd/$fd")
  elif [ -p "/proc/$$/fd/$fd" ] || [ -S "/proc/$$/fd/$fd" ]; then
    if [ "$fd" = 2 ] && [ "${kind[1]}" = pipe ] && [ "$(id_of 1)" = "$(id_of 2)" ]; then
      kind[fd]=same
    else
      kind[fd]=pipe
      mkfifo "$tmp/$fd"
      if [ "$fd" = 1 ]; then
        LC_ALL=C dd bs=65536 <"$tmp/1" 2>"$tmp/1.count" 8>&- &
      else
        LC_ALL=C dd bs=65536 <"$tmp/2" >&2 2>"$tmp/2.count" 8>&- &
      fi
      counters+=($!)
    fi
  elif [ "$(id_of "$fd")" = "$(stat -L -c %d:%i:%t:%T /dev/null)" ]; then
    kind[fd]=null
  else
    kind[fd]=other seen=0
  fi
done
# The program runs as this script's child (its signals handed on to it),
# so that its status and output can be looked at when it ends.
(
  [ "${kind[1]}" = pipe ] && exec >"$tmp/1"
  [ "${kind[2]}" = pipe ] && exec 2>"$tmp/2"
  [ "${kind[2]}" = same ] && exec 2>&1
  exec "${fixed[@]}" "$loader" "$@"
) <&0 &
pid=$!
for sig in TERM INT HUP QUIT; do
  trap 'kill -'$sig' "$pid" 2>/dev/null' "$sig"
done
status=0
while :; do
  status=0
  wait "$pid" || status=$?
  kill -0 "$pid" 2>/dev/null || break
done
exec 8>&-
# A program that ended well is not looked at: the counters hand on what
# is left, and the caller sees the end of a pipe as it did before.
[ "$status" -eq 0 ] && exit 0
wrote=0
for c in "${counters[@]}"; do
  wait "$c" || true
done
for fd in 1 2; do
  case "${kind[fd]}" in
    file) [ "$(stat -L -c %s "/proc/$$/fd/$fd")" != "${size[fd]}" ] && wrote=1 ;;
    pipe) bytes=$(sed -n 's/^\([0-9]*\) bytes.*/\1/p' "$tmp/$fd.count")
          [ "${bytes:-0}" != 0 ] && wrote=1 ;;
  esac
done
if [ "$report" = 1 ] && [ "$status" -eq 53 ]; then
  echo "wine-run.sh: $1 could not be started (status 53, c0000135: a DLL it needs did not load; Wine's lines above say which) in $WINEPREFIX" >&2
elif [ "$status" -ne 0 ] && [ "$seen" = 1 ] && [ "$wrote" = 0 ]; then
  echo "wine-run.sh: $1 ended with status $status having written nothing, under $loader in $WINEPREFIX (WINEDEBUG=err+all shows Wine's own errors)" >&2
elif [ "$report" = 1 ] && [ "$status" -ne 0 ]; then
  echo "wine-run.sh: $1 ended with status $status under $loader in $WINEPREFIX" >&2
fi
exit "$status"
