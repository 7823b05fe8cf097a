#!/usr/bin/env bash
# The Debian package as `make package` makes it from the build: unpacked into a scratch root,
# its program runs and knows its version, every library the program links is a declared
# dependency, MuPDF is linked in, and the desktop entry, AppStream metadata, man page, icons and
# licences are where a desktop looks for them and pass their validators.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac

status=0
# Prints a check's own output only when it fails.
check() {
  local name=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "ok   $name"
  else
    echo "FAIL $name"
    [ -z "$out" ] || echo "$out"
    status=1
  fi
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
(cd "$build" && cpack -G DEB >"$root/cpack.log" 2>&1) || { cat "$root/cpack.log"; exit 1; }
version=$(sed -nE 's/.*kVersion = "([^"]+)".*/\1/p' "$build/generated/veldra_version.h")
deb="$build/package/veldra_${version}_amd64.deb"
check "the package is named veldra_${version}_amd64.deb" test -f "$deb"
dpkg-deb -x "$deb" "$root"
# One dependency name a line, without versions.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/ //g')
declares() { grep -qFx "$1" <<<"$depends"; }
usr="$root/usr"

check "the packaged program prints its version" \
  test "$("$usr/bin/veldra" --version)" = "veldra $version"
check "--help names every way in" \
  bash -c '"$1" --help | grep -q "veldra serve" && "$1" --help | grep -q "veldra redact"' _ \
  "$usr/bin/veldra"
check "ONNX Runtime sits beside the program" \
  cmp -s "$usr/bin/libonnxruntime.so.1" "$build/libonnxruntime.so.1"

# Each library the program names is found where ldd finds it, and its Debian package (or a name
# that package provides, as a library's shlibs may ask) must be a declared dependency; MuPDF
# must not be among them.
needed=$(objdump -p "$usr/bin/veldra" | awk '/NEEDED/ {print $2}')
check "MuPDF is linked into the program" bash -c '! grep -qi mupdf <<<"$1"' _ "$needed"
# dpkg knows a library under /lib or /usr/lib, by its link name or its file's.
package_of() {
  local path=$1 real
  real=$(readlink -f "$path")
  for p in "$path" "$real" "${path#/usr}" "/usr${path#/usr}" "${real#/usr}"; do
    dpkg -S "$p" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
  done
  echo "unknown"
}
missing=()
for lib in $needed; do
  path=$(ldd "$usr/bin/veldra" | awk -v lib="$lib" '$1 == lib {print $3}')
  pkg=$(package_of "$path")
  found=false
  for name in "$pkg" $(dpkg-query -W -f='${Provides}' "$pkg" 2>/dev/null | tr ',' '\n' |
    sed -E 's/\(.*\)//; s/ //g'); do
    declares "$name" && found=true
  done
  $found || missing+=("$lib ($pkg)")
done
check "every linked library's package is a dependency${missing:+: missing ${missing[*]}}" \
  test ${#missing[@]} -eq 0
for pkg in tesseract-ocr-eng tesseract-ocr-por tesseract-ocr-spa; do
  check "depends on $pkg" declares "$pkg"
done

check "the desktop entry is valid" \
  desktop-file-validate "$usr/share/applications/app.veldra.desktop"
check "the desktop entry opens PDF and DOCX files" grep -q \
  '^MimeType=application/pdf;application/vnd.openxmlformats-officedocument.wordprocessingml.document;$' \
  "$usr/share/applications/app.veldra.desktop"
# The component id is the application id, which the data directory is named after; it has two
# parts where AppStream would like three, so that one remark is not taken as a failure.
check "the AppStream metadata is valid" \
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
  "$usr/share/metainfo/app.veldra.metainfo.xml"
man_out=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/veldra.1.gz" 2>"$root/man.err")
check "the man page renders without warnings" test ! -s "$root/man.err"
for door in "veldra serve" "veldra invoke" "veldra detect" "veldra redact" "--version"; do
  check "the man page describes $door" grep -qF -- "$door" <<<"$man_out"
done

check "the icon is installed as SVG" test -s "$usr/share/icons/hicolor/scalable/apps/app.veldra.svg"
if command -v rsvg-convert >/dev/null; then
  check "the icon is installed as 48px PNG" \
    bash -c 'file "$1" | grep -q "48 x 48"' _ "$usr/share/icons/hicolor/48x48/apps/app.veldra.png"
fi
doc="$usr/share/doc/veldra"
for f in LICENSE copyright licenses/MuPDF-COPYING licenses/onnxruntime-LICENSE; do
  check "ships $f" test -s "$doc/$f"
done
check "MuPDF's licence is the AGPL" grep -q "GNU AFFERO GENERAL PUBLIC LICENSE" \
  "$doc/licenses/MuPDF-COPYING"
entries=("$here"/ui/dist/assets/index-*.js)
if [ -e "${entries[0]}" ]; then
  entry=$(basename "${entries[0]}")
  check "the interface is compiled in" grep -qF "$entry" "$usr/bin/veldra"
  check "ships the interface packages' licences" grep -q "^react " \
    "$doc/licenses/interface-packages"
fi
exit $status
