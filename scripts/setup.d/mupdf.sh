#!/usr/bin/env bash
# Builds MuPDF, the backend's PDF engine, once per machine into ~/.cache/veldra/mupdf-<key>
# (or $VELDRA_MUPDF_DIR): include/mupdf/ and lib/libmupdf.a, lib/libmupdf-third.a, linked by
# cmake/MuPDF.cmake. The source is Debian trixie's package (fetched under a private apt
# configuration, never installed), pinned by SHA-256 in mupdf.version, built against this
# system's libraries, with Tesseract for OCR and the URW base-14 fonts compiled in so that
# non-embedded standard fonts work without a system font loader. Every clone on the machine
# shares the build; `stamp` marks a complete one. Quiet when it is in place.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
version_file="$here/scripts/setup.d/mupdf.version"
# shellcheck source=mupdf.version
source "$version_file"
# shellcheck source=trixie.bash
source "$here/scripts/setup.d/trixie.bash"
key="$upstream-$(sha256sum "$version_file" | cut -c1-16)"
dest=${VELDRA_MUPDF_DIR:-$HOME/.cache/veldra/mupdf-$key}
[ -f "$dest/stamp" ] && exit 0

parent=$(dirname "$dest")
mkdir -p "$parent"
# Two clones setting up at once build it once: the second waits, then finds the stamp.
exec 9>"$dest.lock"
flock 9
[ -f "$dest/stamp" ] && exit 0

echo "setup: building MuPDF $debian into $dest (a few minutes, once per machine)"
# Built beside its destination and renamed into place, so an interrupted build leaves only a
# temporary folder, never a destination that looks done.
work=$(mktemp -d "$dest.building.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
fail() {
  echo "setup: MuPDF build failed: $1 (last lines of the log follow)" >&2
  tail -n 30 "$log" >&2 || true
  exit 1
}

trixie_apt "$work" deb-src
(cd "$work" && apt-get "${apt_opts[@]}" source --download-only "mupdf=$debian" >/dev/null)
orig="$work/mupdf_${debian%-*}.orig.tar.xz"
deb="$work/mupdf_$debian.debian.tar.xz"
check "$orig" "$orig_sha256"
check "$deb" "$debian_sha256"

src="$work/src"
mkdir "$src"
tar -xJf "$orig" -C "$src" --strip-components=1
tar -xJf "$deb" -C "$src"
while read -r patch _; do
  case "$patch" in '' | '#'*) continue ;; esac
  patch -d "$src" -p1 --quiet --forward <"$src/debian/patches/$patch" >>"$log" 2>&1 ||
    fail "patch $patch does not apply"
done <"$src/debian/patches/series"

# The base-14 fonts under the names font-table.h expects. They are Type 1, not CFF, which
# FreeType reads whatever the file is called.
case "$base14_fonts" in
  urw-base35) ;;
  *) echo "setup: unknown base14_fonts '$base14_fonts'" >&2; exit 1 ;;
esac
urw=/usr/share/fonts/type1/urw-base35
for face in NimbusMonoPS-{Regular,Italic,Bold,BoldItalic} NimbusSans-{Regular,Italic,Bold,BoldItalic} \
  NimbusRoman-{Regular,Italic,Bold,BoldItalic} StandardSymbolsPS; do
  cp "$urw/$face.t1" "$src/resources/fonts/urw/$face.cff"
done
cp "$urw/D050000L.t1" "$src/resources/fonts/urw/Dingbats.cff"

read -ra flags <<<"$make_flags"
make -C "$src" "${flags[@]}" XCFLAGS="$xcflags" generate >>"$log" 2>&1 || fail "make generate"
make -C "$src" -j"$(nproc)" "${flags[@]}" XCFLAGS="$xcflags" libs >>"$log" 2>&1 || fail "make libs"

out="$work/out"
mkdir -p "$out/lib"
make -C "$src" "${flags[@]}" prefix="$out" install-headers >>"$log" 2>&1 || fail "install headers"
cp "$src"/build/release/libmupdf.a "$src"/build/release/libmupdf-third.a "$out/lib/"
cp "$src/COPYING" "$out/COPYING"
echo "$debian $key" >"$out/stamp"
rm -rf "$dest"
mv -T "$out" "$dest"
