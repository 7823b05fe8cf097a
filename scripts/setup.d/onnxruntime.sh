#!/usr/bin/env bash
# Fetches ONNX Runtime for the optional AI detector into .deps/onnxruntime:
#   lib/libonnxruntime.so.1  the self-contained CPU library of onnxruntime-node 1.21.1 (npm pack
#                            runs no install script), loaded at run time with dlopen;
#   include/                 the matching C/C++ headers from Debian trixie's libonnxruntime-dev
#                            1.21.0, downloaded under a private apt configuration and unpacked,
#                            never installed (trixie's own library needs a newer glibc).
# Both downloads are pinned by SHA-256. Quiet when everything is in place.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
dest="$here/.deps/onnxruntime"
npm_version=1.21.1
npm_sha256=94c8c061f889e88894888666af226d92e7d3f84593c30b98bf881b6404d99a17
lib_sha256=3d03e6de8f828ae7432e67764ab4c02d4c9d4804db1b46ad60484c46188bb144
deb_version=1.21.0+dfsg-1
deb_sha256=14f7d959d5deacbcf1504830d4189f91fc67382b399ed9ae9d3aa9c4050ced08
stamp="$npm_version/$deb_version"

if [ -f "$dest/stamp" ] && [ "$(cat "$dest/stamp")" = "$stamp" ]; then
  exit 0
fi
echo "setup: fetching ONNX Runtime $npm_version"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=trixie.bash
source "$here/scripts/setup.d/trixie.bash"

(cd "$work" && npm pack "onnxruntime-node@$npm_version" --silent >/dev/null)
check "$work/onnxruntime-node-$npm_version.tgz" "$npm_sha256"
so=package/bin/napi-v3/linux/x64/libonnxruntime.so.1
tar -xzf "$work/onnxruntime-node-$npm_version.tgz" -C "$work" "$so"
check "$work/$so" "$lib_sha256"

trixie_apt "$work" deb
(cd "$work" && apt-get "${apt_opts[@]}" download "libonnxruntime-dev=$deb_version" >/dev/null)
deb="$work/libonnxruntime-dev_${deb_version}_amd64.deb"
check "$deb" "$deb_sha256"
dpkg-deb -x "$deb" "$work/deb"

rm -rf "$dest"
mkdir -p "$dest/lib"
cp -r "$work/deb/usr/include/onnxruntime" "$dest/include"
cp "$work/$so" "$dest/lib/libonnxruntime.so.1"
echo "$stamp" >"$dest/stamp"
