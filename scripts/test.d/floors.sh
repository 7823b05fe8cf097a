#!/usr/bin/env bash
# Every folder of src/ stands on one floor and includes only folders on floors below it, so
# the folders' libraries link without a cycle. Fails naming each include that reaches up or
# sideways, each folder without a floor, and any cycle among the link lines of the CMake files.
# (The build folder, $1, is not needed: this reads the sources.)
set -euo pipefail
cd "$(dirname "$0")/../.."

# Lowest first; folders on one line share a floor and do not include each other. document sits
# above storage because a redaction plan is made of stored rows.
floors="
util
storage pipeline
document
ai
detection
context
commands
shell
app
"

declare -A floor_of
level=0
while read -r line; do
  [ -n "$line" ] || continue
  for folder in $line; do floor_of[$folder]=$level; done
  level=$((level + 1))
done <<<"$floors"

status=0
fail() {
  echo "floors: $*" >&2
  status=1
}

for dir in src/*/; do
  folder=$(basename "$dir")
  [ -n "${floor_of[$folder]+set}" ] || fail "src/$folder/ has no floor; add it to $0"
done

# Includes: `#include "folder/..."` where folder is one of src/'s folders.
while IFS=: read -r file line text; do
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
  [ -d "src/$target" ] || continue
  folder=$(cut -d/ -f2 <<<"$file")
  [ "$folder" = "$target" ] && continue
  if [ -z "${floor_of[$folder]+set}" ] || [ -z "${floor_of[$target]+set}" ]; then continue; fi
  if [ "${floor_of[$target]}" -ge "${floor_of[$folder]}" ]; then
    fail "$file:$line includes $target/ (floor ${floor_of[$target]}), not below $folder/ (floor ${floor_of[$folder]})"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src)

# Link lines: one edge a veldra_<folder> library links, read from every src/*/CMakeLists.txt.
edges=$(
  for cmake in src/*/CMakeLists.txt; do
    # Join each call onto one line, then keep the calls that give a library its links.
    tr '\n' ' ' <"$cmake" | sed 's/)/)\n/g' |
      grep -oE '(veldra_library|target_link_libraries)\([^)]*\)' |
      while read -r call; do
        read -ra words <<<"$(sed -E 's/^[a-z_]+\(//; s/\)$//' <<<"$call")"
        set -- "${words[@]}"
        from=${1#veldra_}
        [ -d "src/$from" ] || continue
        shift
        for to in "$@"; do
          case "$to" in veldra_*) ;; *) continue ;; esac
          to=${to#veldra_}
          [ -d "src/$to" ] && [ "$to" != "$from" ] && echo "$to $from"
        done
      done
  done
)
if ! cycle=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$cycle" ]; then
  fail "the folders' libraries link in a cycle:"
  while read -r entry; do echo "  $entry" >&2; done <<<"$cycle"
fi

[ $status -eq 0 ] && echo "floors: every include goes down a floor; the libraries link without a cycle"
exit $status
