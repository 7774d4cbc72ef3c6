# Sourced by the scripts that take code from Debian's source packages (windows-deps.sh, the
# NanoSVG headers of setup.sh): a private apt configuration kept in $apt_root/apt, with deb-src
# entries for this Debian release's main archive at the machine's own mirror, its own lists and
# state; the machine's apt configuration is never changed. The caller sets apt_root and logs.

# run_logged <log> <command...>: runs quietly; on failure shows the end of the log and stops.
run_logged() {
  local log=$1; shift
  if ! "$@" >> "$log" 2>&1; then
    echo "$(basename "$0" .sh): failed: $*" >&2
    tail -n 120 "$log" >&2
    echo "$(basename "$0" .sh): full log: $log" >&2
    exit 1
  fi
}

apt_dir=$apt_root/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/state" "$apt_dir/cache/archives/partial"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=-"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Get::Only-Source=true"
  # The cache folder may lie in a home that apt's unprivileged download user cannot enter.
  -o "APT::Sandbox::User=$(id -un)"
)

# deb-src lines for the main archive of this Debian release, at the URIs the machine already uses.
write_sources() {
  local codename keyring=/usr/share/keyrings/debian-archive-keyring.gpg signed=""
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -r "$keyring" ] && signed="[signed-by=$keyring] "
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
    awk -v suite="$codename" '$2 == suite { print $1 }' | sort -u |
    while read -r uri; do echo "deb-src ${signed}${uri} ${codename} main"; done > "$apt_dir/sources.list.new"
  if [ ! -s "$apt_dir/sources.list.new" ]; then
    echo "$(basename "$0" .sh): no apt source for Debian '$codename' on this machine" >&2
    exit 1
  fi
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
}

# The lists are refreshed once a day and when the sources change; when that fails, older lists
# still name the versions that are built.
refresh_lists() {
  local stamp=$apt_dir/updated old=""
  [ -f "$apt_dir/sources.list" ] && old=$(cat "$apt_dir/sources.list")
  write_sources
  [ "$old" = "$(cat "$apt_dir/sources.list")" ] || rm -f "$stamp"
  if [ -f "$stamp" ] && [ -n "$(find "$stamp" -mmin -1440)" ]; then return; fi
  if apt-get "${apt_opts[@]}" -q update > "$logs/apt-update.log" 2>&1; then
    touch "$stamp"
  elif [ -f "$stamp" ]; then
    echo "$(basename "$0" .sh): apt update failed, using the lists of $(date -r "$stamp")" >&2
  else
    cat "$logs/apt-update.log" >&2
    exit 1
  fi
}

# The version of a source package as apt would fetch it, without the epoch (as in its file names).
source_version() {
  local dsc
  dsc=$(apt-get "${apt_opts[@]}" source --print-uris "$1" 2> /dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
  if [ -z "$dsc" ]; then
    echo "$(basename "$0" .sh): no source package '$1' in the lists" >&2
    exit 1
  fi
  dsc=${dsc%.dsc}
  echo "${dsc#*_}"
}

# fetch_source <package> <version> <work-dir>: unpacks the source (Debian's patches applied) and
# prints its folder.
fetch_source() {
  local package=$1 version=$2 work=$3
  (cd "$work" && run_logged "$logs/$package-$version.log" apt-get "${apt_opts[@]}" -q source "$package")
  local dir
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$dir" ] || { echo "$(basename "$0" .sh): $package: nothing unpacked" >&2; exit 1; }
  echo "$dir"
}

