# Sourced by the build scripts: where things live and how a build tree is configured.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache_root=${TOLVANE_CACHE:-$HOME/.cache/tolvane}
export CCACHE_DIR=${CCACHE_DIR:-$cache_root/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths differ between clones; let ccache hit across them.
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
jobs=${TOLVANE_JOBS:-$(nproc)}

# configure_build <build-dir> <cmake args...>
configure_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -Wno-dev "$@" > "$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; return 1; }
}

# stage <name>: announces a stage with the time it starts, so that a run's log shows where its time
# went.
stage() {
  echo "== $* [$(date -u +%H:%M:%S)]"
}
