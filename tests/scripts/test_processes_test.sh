#!/usr/bin/env bash
# A test run's processes end with it however it ends, through scripts/test-processes.sh as
# scripts/test.sh uses it, on cut-down runs: a mark, the watcher, an X server and a stand-in
# test. A run killed with SIGKILL leaves nothing running; a run whose watcher was killed with it
# leaves its processes to the next run of the checkout, which ends them as it starts and leaves
# a live run of the checkout and the runs of other checkouts alone.
set -uo pipefail
source_root=$1
processes=$source_root/scripts/test-processes.sh
# shellcheck source=../../scripts/test-processes.sh
source "$processes"
status=0
scratch=$(mktemp -d)
checkout="$scratch/check out"  # a checkout whose folder has a space in its name
mkdir -p "$checkout"
left=()
trap 'kill -KILL "${left[@]}" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  status=1
}
# wait_for <seconds> <command...>: true once the command is
wait_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}
gone() { ! running "$@"; }
files_written() { local f; for f in "$@"; do [ -s "$f" ] || return 1; done; }

# start_run <folder> <watched: 1 or 0> [lane user]: a cut-down run of the checkout in the
# background, its pids written to the folder: its shell, its watcher, its X server and a
# stand-in test that ignores a polite end (a test stuck in a call), and a second server when
# the run is not watched, started without the parent-death signal (as a server that missed it).
# Its record names its scratch folder (in the folder) and its lanes' user.
start_run() {
  mkdir -p "$1"
  setsid bash -c '
    source "$0"
    mark_run "$1"
    echo "$BASHPID" >"$2/shell"
    mkdir "$2/tonevault-test-scratch"
    note_run scratch "$2/tonevault-test-scratch"
    note_run lanes "$4"
    if [ "$3" = 1 ]; then watch_run; else sleep 300 & fi
    echo "$!" >"$2/watcher"
    exec 3>"$2/display"
    start_server "$2/xvfb.log" Xvfb -displayfd 3 -nolisten tcp
    echo "$!" >"$2/xvfb"
    exec 3>&-
    if [ "$3" = 0 ]; then sleep 300 & echo "$!" >"$2/server"; fi
    (trap "" TERM; exec sleep 300) &
    echo "$!" >"$2/test"
    wait' "$processes" "$checkout" "$1" "$2" "${3:--}" </dev/null >/dev/null 2>&1 &
  disown
  local files=("$1/shell" "$1/watcher" "$1/xvfb" "$1/display" "$1/test")
  [ "$2" = 1 ] || files+=("$1/server")
  wait_for 20 files_written "${files[@]}" || fail "the cut-down run did not start (run $1)"
}
pids_of() {  # pids_of <folder> <names...>
  local folder=$1 name
  shift
  for name in "$@"; do cat "$folder/$name" 2>/dev/null; done
}

# ---- killed with SIGKILL: its servers and its test end with it ----------------------------

start_run "$scratch/first" 1
mapfile -t first < <(pids_of "$scratch/first" watcher xvfb test)
left+=("${first[@]}")
running "${first[@]}" || fail "the first run's processes did not run"
kill -KILL "$(pids_of "$scratch/first" shell)"
# The stand-in test ignores the polite end: it is killed 10 s after it.
wait_for 30 gone "${first[@]}" || fail "a run killed with SIGKILL left processes: $(marked "$checkout")"
wait_for 5 test ! -e "$scratch/first/tonevault-test-scratch" || fail "a run killed with SIGKILL left its scratch folder"

# ---- killed with its watcher: the next run of the checkout ends what it left ----------------

# Its lane's user, as a run as root has one, left shared memory.
lane=-
if [ "$(id -u)" = 0 ]; then
  lane=599997
  install -o "$lane" /dev/null /dev/shm/tonevault-test-lane-$$
fi
start_run "$scratch/second" 0 "$lane"
mapfile -t second < <(pids_of "$scratch/second" watcher server test)
xvfb=$(pids_of "$scratch/second" xvfb)
left+=("${second[@]}" "$xvfb")
# Beside it, a run of the checkout that is still going and a killed run of another checkout.
env TONEVAULT_TEST_RUN="$checkout $$ $(process_start $$)" sleep 300 &
live=$!
env TONEVAULT_TEST_RUN="$scratch/other 1 1" sleep 300 &
other=$!
disown -a
left+=("$live" "$other")
kill -KILL "$(pids_of "$scratch/second" shell)" "$(pids_of "$scratch/second" watcher)"
# Its X server ends by the signal its parent's death sends it.
wait_for 10 gone "$xvfb" || fail "the X server outlived its run"
running "$(pids_of "$scratch/second" server)" || fail "the server that missed the signal ended by itself"

# The next run starts.
bash -c 'source "$0"; end_stale_runs "$1"' "$processes" "$checkout" 2>/dev/null
for pid in "${second[@]}"; do
  [ "$pid" = "$(pids_of "$scratch/second" watcher)" ] && continue
  gone "$pid" || fail "process $pid of the killed run is left after the next run started"
done
running "$live" || fail "the next run ended a run of the checkout that is still going"
running "$other" || fail "the next run ended a run of another checkout"
[ ! -e "$scratch/second/tonevault-test-scratch" ] || fail "the killed run's scratch folder is left"
if [ "$lane" != - ] && [ -e /dev/shm/tonevault-test-lane-$$ ]; then
  rm -f /dev/shm/tonevault-test-lane-$$
  fail "the killed run's lane left shared memory"
fi
[ -z "$(ls "$checkout/build/test-runs")" ] || fail "records of ended runs are left: $(ls "$checkout/build/test-runs")"

# A run killed whole, none of its processes left: its record alone names what it left.
mkdir "$scratch/tonevault-test-gone"
printf 'scratch=%s\n' "$scratch/tonevault-test-gone" >"$checkout/build/test-runs/1-1"
bash -c 'source "$0"; end_stale_runs "$1"' "$processes" "$checkout" 2>/dev/null
[ ! -e "$scratch/tonevault-test-gone" ] || fail "the scratch folder of a run killed whole is left"
[ ! -e "$checkout/build/test-runs/1-1" ] || fail "the record of a run killed whole is left"
exit $status
