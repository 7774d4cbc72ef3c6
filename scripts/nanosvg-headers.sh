#!/usr/bin/env bash
# Takes NanoSVG's two headers and its licence from Debian's wxwidgets3.2 source package, which
# carries them (nothing of wxWidgets is built), into a folder outside the clone:
#   ${TOLVANE_CACHE:-$HOME/.cache/tolvane}/nanosvg/v1/{include/nanosvg,share/doc/nanosvg}
# where cmake/deps.cmake finds them. The Windows build takes the same files from the same package
# (windows-deps.sh). A folder whose stamp names the version apt would fetch is used as it is.
set -euo pipefail
source "$(dirname "$0")/common.sh"
dest=$cache_root/nanosvg/v1
apt_root=$cache_root/linux
logs=$apt_root/logs
mkdir -p "$logs"
exec 9> "$apt_root/.lock"
flock 9
source "$root/scripts/debian-source.sh"

refresh_lists
version=$(source_version wxwidgets3.2)
stamp="wxwidgets3.2 $version"
[ "$(cat "$dest/.complete" 2> /dev/null)" = "$stamp" ] && exit 0

echo "nanosvg-headers: taking NanoSVG from wxwidgets3.2 $version into $dest"
rm -rf "$apt_root"/.work-*  # left by a run that was stopped
work=$(mktemp -d "$apt_root/.work-XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$(fetch_source wxwidgets3.2 "$version" "$work")/3rdparty/nanosvg
mkdir -p "$work/out/include/nanosvg" "$work/out/share/doc/nanosvg"
cp "$src/src/nanosvg.h" "$src/src/nanosvgrast.h" "$work/out/include/nanosvg/"
cp "$src/LICENSE.txt" "$work/out/share/doc/nanosvg/"
echo "$stamp" > "$work/out/.complete"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/out" "$dest"
