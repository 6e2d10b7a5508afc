#!/usr/bin/env bash
# A machine without git: setup.sh installs it with the rest, and release.sh
# says that git is missing (not that this is no git clone). Both run with a
# PATH that has every program of this machine but git, and stand-ins for
# the package tools and the compilers.
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
bin=$work/bin
mkdir -p "$bin"
for dir in /usr/local/bin /usr/bin /bin; do
  for f in "$dir"/*; do
    name=${f##*/}
    [ "$name" != git ] && [ ! -e "$bin/$name" ] && ln -s "$f" "$bin/$name"
  done
done
# The package tools: every package installed but git; apt-get says what it
# is asked to install.
rm -f "$bin/dpkg-query" "$bin/apt-get" "$bin/dpkg" "$bin/sudo"
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = git ] && exit 1
printf 'install ok installed'
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$APT_LOG"
case " $* " in *" --print-uris "*) echo "1 upgraded, 1 newly installed, 0 to remove"; echo "Need to get 1 MB of archives." ;; esac
STUB
printf '#!/bin/sh\necho i386\n' >"$bin/dpkg"
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
for tool in cmake ninja sha256sum i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix; do
  rm -f "$bin/$tool"
  printf '#!/bin/sh\nexit 0\n' >"$bin/$tool"
done
chmod +x "$bin"/*

export APT_LOG=$work/apt.log
out=$(PATH=$bin KESTRIN_SETUP_LOG=$work/setup.log bash "$root/scripts/setup.sh" 2>&1)
if grep -q '^apt-get install -y -q --no-install-recommends git$' "$APT_LOG" 2>/dev/null; then
  echo "ok   setup.sh installs git"; passes=$((passes + 1))
else
  echo "FAIL setup.sh installs git: $out / $(cat "$APT_LOG" 2>/dev/null)"; failures=$((failures + 1))
fi

unset SOURCE_DATE_EPOCH
out=$(cd "$root" && PATH=$bin bash scripts/release.sh 2>&1)
rc=$?
if [ "$rc" -ne 0 ] && grep -qF "release.sh: git is missing" <<<"$out" && ! grep -q "not a git clone" <<<"$out"; then
  echo "ok   release.sh says git is missing"; passes=$((passes + 1))
else
  echo "FAIL release.sh says git is missing: status $rc: $out"; failures=$((failures + 1))
fi
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
