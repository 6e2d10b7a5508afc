#!/usr/bin/env bash
# Measures the README's two commands on a fresh Debian 12 machine: a root
# made with debootstrap (the base system only), into which each command runs
# from a fresh clone of this repository's HEAD, with no fuzz corpus but the
# repository's own. First `bash scripts/play.sh`, which installs what it
# needs itself; then `bash scripts/test.sh` RUNS times in a row, each from a
# clone of its own, with their logs and times kept.
#   sudo bash scripts/fresh-root.sh [--runs N] [--root DIR] [--cpus LIST]
# --root names the folder for the root (default /tmp/kestrin-fresh-root; made
# when it holds none yet, so a second call reuses the packages the first
# installed: remove it for a machine that is fresh again). --cpus limits the
# commands to those processors (taskset's list, such as 0-5), so that a
# shared machine keeps room; test.sh takes its job count from them.
# Needs root (chroot, mounts) and network access to Debian's mirror.
set -euo pipefail
runs=3
root=/tmp/kestrin-fresh-root
cpus=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    *) echo "usage: fresh-root.sh [--runs N] [--root DIR] [--cpus LIST]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: needs root (chroot and mounts)" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain)" ] ||
  echo "fresh-root.sh: the tree has uncommitted changes; the clones hold only commit ${commit:0:12}" >&2

if [ ! -f "$root/etc/debian_version" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -q debootstrap
  echo "== making a Debian 12 root in $root (debootstrap)"
  debootstrap bookworm "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
    { tail -20 "$root.debootstrap.log" >&2; exit 1; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

mounted=()
mount_in() { # mount_in TARGET ARGS...: mounts inside the root, undone at exit
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted=("$target" "${mounted[@]}")
}
cleanup() {
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs tmpfs

# in_root DIR COMMAND: runs COMMAND in the clone DIR inside the root, with a
# plain environment, as a login on a fresh machine would.
in_root() {
  local dir=$1
  shift
  local limit=()
  [ -z "$cpus" ] || limit=(taskset -c "$cpus")
  "${limit[@]}" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/$dir && $*"
}

# fresh_clone NAME: a new clone of the commit at /root/NAME in the root.
fresh_clone() {
  rm -rf "${root:?}/root/$1"
  git clone -q --no-local "$repo" "$root/root/$1"
  git -C "$root/root/$1" checkout -q --detach "$commit"
}

results=()
# measure NAME COMMAND: runs COMMAND in a fresh clone, keeps its log and time.
measure() {
  local name=$1 command=$2
  fresh_clone "$name"
  echo "== $command (in /root/$name, log $root/root/$name.log)"
  local start=$SECONDS rc=0
  in_root "$name" "$command" >"$root/root/$name.log" 2>&1 || rc=$?
  local took=$((SECONDS - start))
  local outcome=ok
  [ "$rc" -eq 0 ] || outcome="FAIL ($rc)"
  results+=("$(printf '%-10s %3dm%02ds  %s' "$outcome" $((took / 60)) $((took % 60)) "$name: $command")")
  echo "${results[-1]}"
  # test.sh's own summary, and what its fuzzing stage said
  sed -n '/^== summary/,$p' "$root/root/$name.log"
  grep -E '^(ok|FAIL) +fuzz' "$root/root/$name.log" || true
}

measure play "bash scripts/play.sh"
for i in $(seq 1 "$runs"); do
  measure "test-$i" "bash scripts/test.sh"
done
echo
echo "== fresh Debian 12 root, commit ${commit:0:12}"
printf '%s\n' "${results[@]}"
