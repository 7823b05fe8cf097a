# Sourced by the setup steps that take files from Debian trixie (not run by scripts/setup, which
# runs only *.sh): a private apt configuration under a given folder, so nothing is installed
# and the system's sources stay untouched, and a SHA-256 check for what it downloads.

# trixie_apt <folder> <deb|deb-src>: sets apt_opts for `apt-get "${apt_opts[@]}" …` and
# updates the private package lists.
trixie_apt() {
  local dir="$1/apt"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/preferences.d"
  echo "$2 [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian trixie main" \
    >"$dir/sources.list"
  apt_opts=(
    -o "Dir::Etc::sourcelist=$dir/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
    -o "Dir::Etc::preferencesparts=$dir/preferences.d" -o "APT::Sandbox::User=$(id -un)"
    -qq
  )
  apt-get "${apt_opts[@]}" update >/dev/null
}

check() {  # check <file> <sha256>
  echo "$2  $1" | sha256sum --check --quiet || {
    echo "setup: checksum mismatch for $1" >&2
    exit 1
  }
}
