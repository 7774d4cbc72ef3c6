#!/usr/bin/env bash
# Cross-builds tolvane.exe and the whole test suite for 64-bit Windows and runs the tests under
# Wine, in a Wine prefix made for this run and removed after it. Arguments go to ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$root/scripts/wine-env.sh"
bash "$root/scripts/setup.sh"
dir=$root/build/windows
mkdir -p "$dir"

stage "windows: dependencies"
bash "$root/scripts/windows-deps.sh" "$dir/deps.cmake"

stage "windows: build"
configure_build "$dir" -C "$dir/deps.cmake" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTOLVANE_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run"
cmake --build "$dir" -j "$jobs"

stage "windows: test"
wine_tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-wine.XXXXXX")
export WINEPREFIX=$wine_tmp/prefix
server_pid=""

# Starts a persistent wineserver for the prefix and waits until it listens. Its standard streams go
# nowhere near a pipe: a server holding its caller's pipe would keep that pipe open after the run.
start_wineserver() {
  "$wine_server" --foreground --persistent < /dev/null > /dev/null 2>&1 &
  server_pid=$!
  local cwd
  for _ in $(seq 300); do
    # The server works in its own server-* folder, where it makes its socket.
    cwd=$(readlink "/proc/$server_pid/cwd" 2> /dev/null || true)
    [ "${cwd##*/server-}" != "$cwd" ] && [ -S "$cwd/socket" ] && return 0
    kill -0 "$server_pid" 2> /dev/null || break
    sleep 0.1
  done
  echo "windows: the wineserver did not start" >&2
  return 1
}

# Ends the wineserver by its process id, with every process of the prefix.
end_wineserver() {
  [ -n "$server_pid" ] || return 0
  # SIGINT is what `wineserver -k` sends: the server ends every process of the prefix, then itself.
  kill -INT "$server_pid" 2> /dev/null || true
  # One that has not gone within ten seconds is killed outright.
  (sleep 10 && kill -KILL "$server_pid") > /dev/null 2>&1 &
  local watchdog=$!
  wait "$server_pid" 2> /dev/null || true
  kill "$watchdog" 2> /dev/null || true
  wait "$watchdog" 2> /dev/null || true
  server_pid=""
  # A process that was still starting when its server ended waits forever: end each one that runs
  # in this run's prefix (whose folder name is this run's alone).
  local environ pid
  for environ in $(env -u WINEPREFIX grep -lxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ \
                     2> /dev/null); do
    pid=${environ#/proc/}
    kill -KILL "${pid%/environ}" 2> /dev/null || true
  done
}

trap 'end_wineserver; rm -rf "$wine_tmp"' EXIT
trap 'exit 130' INT TERM

mkdir "$WINEPREFIX"
# Making and warming the prefix needs no display; the tests share one virtual display (below).
unset DISPLAY WAYLAND_DISPLAY
wine_log=$dir/wine-prefix.log
start_wineserver
if ! "$wine_loader" wineboot --init > "$wine_log" 2>&1; then
  cat "$wine_log" >&2
  exit 1
fi
# Making the prefix leaves a second, stale service manager behind, which later stalls every start
# of a service (COM's RpcSs among them) for ten seconds: start over on the finished prefix.
end_wineserver
start_wineserver
# Warm up: the system services start now, with their output in the log. Started by a test, they
# would hold that test's output pipe open for as long as the server runs.
"$wine_loader" cmd.exe /c exit >> "$wine_log" 2>&1

# One display for the whole run: Wine makes its desktop window for the first program that asks,
# and every later window of the prefix is drawn on that desktop's display.
# The desktop's own process (explorer.exe) outlives the program that made it and keeps that
# program's output pipe open, which would hold its test until the time-out: make the desktop first,
# with one window of the tray tests, its output going to the log.
warm_desktop="$wine_loader $dir/platform/platform_tests.exe --gtest_filter=TrayIconWin32.TooltipAndMenuTexts"
# 1920 x 1200: a 1120 x 760-point window fits at 150 % too.
TOLVANE_XVFB_SCREEN=${TOLVANE_XVFB_SCREEN:-1920x1200x24} WINE_LOG=$wine_log "$root/scripts/with-xvfb" sh -c '
  export TOLVANE_SHARED_DISPLAY=$DISPLAY
  $0 >> "$WINE_LOG" 2>&1 || { echo "windows: the desktop did not start" >&2; cat "$WINE_LOG" >&2; exit 1; }
  exec "$@"' "$warm_desktop" \
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
