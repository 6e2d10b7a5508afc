# run_with_progress PREFIX LOG COMMAND...: runs COMMAND with its output
# appended to LOG, and while it runs says at least every 20 s how long it
# has taken and the last line it wrote (the package apt is unpacking, the
# build step ninja is at), so that a long step is never silent. Returns
# COMMAND's status. Sourced by setup.sh and play.sh.
run_with_progress() {
  local prefix=$1 log=$2
  shift 2
  local start=$SECONDS shown=$SECONDS
  "$@" >>"$log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ $((SECONDS - shown)) -ge 20 ] && kill -0 "$pid" 2>/dev/null; then
      local last
      last=$(tail -n 1 "$log" 2>/dev/null | tr -d '\r' | cut -c1-100)
      printf '\n%s... %d s: %s' "$prefix" $((SECONDS - start)) "${last:-still running}"
      shown=$SECONDS
    fi
  done
  local rc=0
  wait "$pid" || rc=$?
  [ "$shown" -eq "$start" ] || printf '\n%s' "$prefix"
  return "$rc"
}
