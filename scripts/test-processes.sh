# The processes of a test run (scripts/test.sh sources this file): how they end with the run
# however it ends, and how a run ends what an earlier run of the same checkout left when it was
# killed (SIGKILL, a second Ctrl+C, a CI time-out). Every process a run starts carries its mark
# in its environment: the checkout, the run's shell and that shell's start time.
# shellcheck shell=bash

# The users a run as root takes for its MIDI lanes (test.sh picks them in this range).
lane_user_first=200000
lane_user_last=600004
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
  ! running "$@" || kill -KILL "$@" 2>/dev/null || true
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
  export TONEVAULT_TEST_RUN="$1 $BASHPID $(process_start "$BASHPID")"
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
# client for ever), then frees what the lanes' users left in /dev/shm.
end_run() {
  local line pid mark shell others=() servers=() found=()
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
  free_lane_memory
}
# free_lane_memory: removes from /dev/shm what lane users left, of each that no process runs
# as any more (a lane's user is its run's alone).
free_lane_memory() {
  local entry owner
  [ "$(id -u)" = 0 ] || return 0
  for entry in /dev/shm/*; do
    owner=$(stat -c %u "$entry" 2>/dev/null) || continue
    [ "$owner" -ge "$lane_user_first" ] && [ "$owner" -le "$lane_user_last" ] || continue
    pgrep -u "$owner" >/dev/null 2>&1 || rm -rf "$entry"
  done
}
# end_stale_runs <checkout>: ends what earlier runs of the checkout left: processes whose run's
# shell is gone. A run of the checkout that is still going is left alone.
end_stale_runs() {
  local pid mark shell start stale=() seen=" "
  while read -r pid mark; do
    start=${mark##* }
    shell=${mark% *}
    shell=${shell##* }
    [ "$(process_start "$shell")" = "$start" ] && continue
    [[ $seen == *" $shell:$start "* ]] && continue
    seen+="$shell:$start "
    stale+=("$mark")
  done < <(marked "$1")
  for mark in "${stale[@]}"; do
    echo "ending what an earlier test run left: $(marked "$1" | grep -c " $mark\$") processes" >&2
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
}
# start_server <log> <command...>: starts a server in the background (its pid in $!) that ends
# when this shell ends, however it ends.
start_server() {
  local log=$1
  shift
  setpriv --pdeathsig TERM "$@" >"$log" 2>&1 &
}
