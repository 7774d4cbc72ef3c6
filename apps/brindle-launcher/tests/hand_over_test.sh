#!/usr/bin/env bash
# hand_over_test.sh <tolvane>
# Two real starts of the program on the display the caller provides: the first opens its window
# with the backend running (the UI's first channel request, answered by a closed port, in its log); a second start hands over
# and ends with 0 without touching the first one's log files; a newer launcher's hello makes the
# first one quit with 0. Everything the program keeps goes to a folder of this run, and the
# single-instance port is a free one, never the launcher's own.
set -uo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-hand-over.XXXXXX")
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$log" ] && sed 's/^/  log: /' "$log" >&2
  exit 1
}

# A port nothing listens on: bash reports a refused connection for it.
port=""
for _ in $(seq 50); do
  candidate=$((40000 + RANDOM % 20000))
  [ "$candidate" -eq 47413 ] && continue
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free port"

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config TOLVANE_INSTANCE_PORT=$port
# The network sources that can be pointed elsewhere point at a closed local port.
export TOLVANE_ALLOW_UNSIGNED=1 TOLVANE_FEED=http://127.0.0.1:9 TOLVANE_REPOSITORY=http://127.0.0.1:9/repo.json
export BRINDLE_LAUNCHER_FEED_URL=http://127.0.0.1:9/v1/vellum_apps/release_info
log=$XDG_DATA_HOME/Tolvane/logs/tolvane.log

"$program" > "$work/first.out" 2>&1 &
first=$!
for _ in $(seq 600); do
  grep -q "channel left out" "$log" 2>/dev/null && break
  kill -0 "$first" 2>/dev/null || fail "the first start ended early: $(cat "$work/first.out")"
  sleep 0.1
done
grep -q "INFO  tolvane\] Tolvane 0.4.1, log file $log" "$log" || fail "no banner"
grep -q "channel left out: http://127.0.0.1:9/" "$log" || fail "the backend answered no request of the UI"
before=$(cat "$log")

timeout 30 "$program" > "$work/second.out" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "the second start ended with $code: $(cat "$work/second.out")"
[ -e "$XDG_DATA_HOME/Tolvane/logs/tolvane.1.log" ] && fail "the second start rotated the log files"
# The first start may still be logging; the second one must neither truncate the log nor add
# a line of its own (each start's first line is its banner).
after=$(cat "$log")
[ "${after:0:${#before}}" = "$before" ] || fail "the second start rewrote the first one's log"
[ "$(grep -c "INFO  tolvane\] Tolvane 0.4.1, log file" "$log")" -eq 1 ] ||
  fail "the second start wrote to the first one's log"
kill -0 "$first" 2>/dev/null || fail "the first start ended after the hand-over"

printf 'brindle-launcher:hello 99.0.0' > "/dev/tcp/127.0.0.1/$port" || fail "no listener on the port"
for _ in $(seq 100); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the first start did not quit for a newer launcher"
wait "$first"
code=$?
first=""
[ "$code" -eq 0 ] || fail "the first start ended with $code"
echo "hand-over passed"
