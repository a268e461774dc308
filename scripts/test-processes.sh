# The processes of a test run (scripts/test.sh sources this file): how they end with the run
# however it ends, and how a run ends what an earlier run of the same checkout left when it was
# killed (SIGKILL, a second Ctrl+C, a CI time-out). Every process a run starts carries its mark
# in its environment: the checkout, the run's shell and that shell's start time. A run also
# notes its scratch folder and its lanes' users in a record of the checkout
# (build/test-runs/), for when none of its processes is left to say.
# shellcheck shell=bash

tv_processes_script=${BASH_SOURCE[0]}

# The processes below a process, deepest first.
descendants() {  # descendants <pid>
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
    { rest = $0; sub(/.*\) /, "", rest); split(rest, field, " "); below[field[2]] = below[field[2]] " " $1 }
    function walk(pid,   n, i, child) {
      n = split(below[pid], child, " ")
      for (i = 1; i <= n; i++) { walk(child[i]); print child[i] }
    }
    END { walk(root) }'
}
running() {  # running <pid>...: true while one of them runs (a zombie has ended)
  local pid stat
  for pid in "$@"; do
    { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || continue
    stat=${stat##*) }
    [ "${stat%% *}" = Z ] || return 0
  done
  return 1
}
end_processes() {  # end_processes <pid>...: asked to end, killed after 10 s
  local until=$((SECONDS + 10))
  [ $# -gt 0 ] || return 0
  kill "$@" 2>/dev/null || true
  while running "$@" && [ "$SECONDS" -lt "$until" ]; do sleep 0.2; done
  running "$@" || return 0
  kill -KILL "$@" 2>/dev/null || true
  until=$((SECONDS + 5))
  while running "$@" && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
}
process_start() {  # process_start <pid>: when it started (clock ticks after boot); empty when gone
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

# mark_run <checkout>: marks this shell's run; what it starts from now on carries the mark.
mark_run() {
  TONEVAULT_TEST_RUN="$1 $BASHPID $(process_start "$BASHPID")"
  export TONEVAULT_TEST_RUN
  run_record=$(record_of "$TONEVAULT_TEST_RUN")
  mkdir -p "$(dirname "$run_record")"
  : >"$run_record"
}
record_of() {  # record_of <mark>: the run's record in its checkout
  local shell=${1% *}
  echo "${1% * *}/build/test-runs/${shell##* }-${1##* }"
}
# note_run <key> <value>: notes a value in this run's record: scratch (its folder) or lanes
# (the users of its lanes).
note_run() {
  echo "$1=$2" >>"$run_record"
}
# marked <checkout>: "pid mark" of each process that carries a mark of the checkout (a run as
# another user reads only its own processes).
marked() {
  local hit pid mark
  while IFS= read -r -d '' hit; do
    pid=${hit#/proc/}
    pid=${pid%%/*}
    mark=${hit#*:TONEVAULT_TEST_RUN=}
    if [ "${mark% * *}" = "$1" ]; then echo "$pid $mark"; fi
  done < <(grep -zsH -m1 '^TONEVAULT_TEST_RUN=' /proc/[0-9]*/environ)
  return 0
}
# end_run <mark>: ends the run's processes but this shell and the run's own shell, the tests
# before the servers (a JACK server that stops while a client of it closes may wait on that
# client for ever); then removes what its record names: the lanes' users' shared memory and
# the scratch folder.
end_run() {
  local line pid mark shell others=() servers=() found=() record key value
  shell=${1% *}
  shell=${shell##* }
  # Read whole first: the search itself carries the mark while it runs.
  mapfile -t found < <(marked "${1% * *}")
  for line in "${found[@]}"; do
    pid=${line%% *}
    mark=${line#* }
    [ "$mark" = "$1" ] && [ "$pid" != "$BASHPID" ] && [ "$pid" != "$shell" ] && running "$pid" || continue
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      Xvfb | jackd) servers+=("$pid") ;;
      *) others+=("$pid") ;;
    esac
  done
  end_processes "${others[@]}"
  end_processes "${servers[@]}"
  # The slots of JACK servers that had to be killed are freed for the next run.
  [ ${#servers[@]} -eq 0 ] || python3 "$(dirname "$tv_processes_script")/jack_reclaim.py" || true
  record=$(record_of "$1")
  [ -f "$record" ] || return 0
  while IFS='=' read -r key value; do
    # shellcheck disable=SC2086
    case $key in
      lanes) free_lane_memory $value ;;
      # A process that ended a moment ago may have written into it meanwhile: once more then.
      scratch) if [[ $value == */tonevault-test-* ]]; then
          rm -rf "$value" 2>/dev/null || { sleep 1 && rm -rf "$value" 2>/dev/null; } || true
        fi ;;
    esac
  done <"$record"
  rm -f "$record"
}
# free_lane_memory <user>...: removes from /dev/shm what the lanes' users left: their servers'
# memory, sockets and semaphores, once none of their processes runs. The registry of JACK's
# servers is every server's, whoever made it.
free_lane_memory() {
  local user until
  [ "$(id -u)" = 0 ] || return 0
  for user in "$@"; do
    [[ $user =~ ^[0-9]+$ ]] || continue
    until=$((SECONDS + 5))
    while pgrep -u "$user" >/dev/null 2>&1 && [ "$SECONDS" -lt "$until" ]; do sleep 0.2; done
    find /dev/shm -maxdepth 1 -user "$user" ! -name jack-shm-registry -exec rm -rf {} + 2>/dev/null || true
  done
}
# end_stale_runs <checkout>: ends what earlier runs of the checkout left, those whose shell is
# gone: their processes, and what their records name. A run of the checkout that is still going
# is left alone.
end_stale_runs() {
  local pid mark record shell start stale=() seen=" "
  while read -r pid mark; do
    shell=${mark% *}
    shell=${shell##* }
    start=${mark##* }
    [ "$(process_start "$shell")" = "$start" ] && continue
    [[ $seen == *" $shell-$start "* ]] && continue
    seen+="$shell-$start "
    stale+=("$mark")
  done < <(marked "$1"
    for record in "$1"/build/test-runs/*-*; do
      [ -f "$record" ] || continue
      record=${record##*/}
      echo "0 $1 ${record%-*} ${record##*-}"
    done)
  for mark in "${stale[@]}"; do
    echo "ending what an earlier test run left ($mark)" >&2
    end_run "$mark"
  done
}
# watch_run: a watcher of this shell: when the shell ends, by a signal it cannot catch too, the
# watcher ends what is left of the run. Its pid is in watch_pid; the run's own clean-up, when it
# gets to run, kills it first (kill -KILL).
watch_run() {
  setpriv --pdeathsig TERM bash -c '
    source "$0"
    trap "end_run \"\$1\"; exit 0" TERM
    while :; do sleep 1; done' "$tv_processes_script" "$TONEVAULT_TEST_RUN" </dev/null >/dev/null 2>&1 &
  watch_pid=$!
  # Not a job of the run's shell, which would print "Killed" when the clean-up ends it.
  disown "$watch_pid"
}
# start_server <log> <command...>: starts a server in the background (its pid in $!) that ends
# when this shell ends, however it ends.
start_server() {
  local log=$1
  shift
  setpriv --pdeathsig TERM "$@" >"$log" 2>&1 &
}
