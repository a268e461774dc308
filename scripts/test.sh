#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test: the headless tests, the MIDI tests over a private JACK server, the display
# tests under private Xvfb servers, each fuzzer briefly, and the tests of worker threads again
# under ThreadSanitizer. Tests write only under a private HOME that is removed afterwards.
# Each stage says how long it took and the run ends with a table of them, so the next slow
# stage shows in every log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# What an earlier run of this checkout left when it was killed ends first; what this run starts
# ends with it, however it ends (scripts/test-processes.sh).
source "$root/scripts/test-processes.sh"
end_stale_runs "$root"
mark_run "$root"
watch_run
# The cores the run may use: nproc counts only those taskset allows.
cores=$(nproc)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tonevault-test-XXXXXX")
note_run scratch "$scratch"
stage_times=$scratch/stages

# waited_cpu: sets waited to the processor time of what this shell waited for so far, in
# seconds (user and system). `times` speaks for the shell it runs in, never a subshell's.
waited_cpu() {
  local file=$scratch/times.$BASHPID
  times >"$file"
  waited=$(awk 'NR == 2 {
    s = 0
    for (i = 1; i <= NF; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] }
    printf "%d", s }' "$file")
  rm -f "$file"
}
# stage <name> <command...>: runs one stage of the run; its status. Stages that run side by
# side each note their own time, and the processor time their processes took: on a machine
# with few cores that is what the stages share. Each stage runs in a shell of its own, as a
# shell counts every child it reaps, a stage beside it that ended meanwhile too.
stage() {
  (
    name=$1
    shift
    rc=0
    start=$(date +%s)
    waited_cpu
    cpu=$waited
    echo "=== $name"
    "$@" || rc=$?
    took=$(($(date +%s) - start))
    waited_cpu
    cpu=$((waited - cpu))
    printf '%-30s %3d min %02d s   cpu %3d min %02d s%s\n' "$name" $((took / 60)) $((took % 60)) \
      $((cpu / 60)) $((cpu % 60)) "$([ "$rc" -eq 0 ] || echo "  (failed)")" | tee -a "$stage_times"
    exit "$rc"
  )
}
run_start=$(date +%s)
print_stages() {
  [ -s "$stage_times" ] || return 0
  local took=$(($(date +%s) - run_start))
  echo "=== stage times ($cores cores)"
  cat "$stage_times"
  printf '%-30s %3d min %02d s\n' "whole run" $((took / 60)) $((took % 60))
}
quiet() { "$@" >/dev/null; }

# ---- Private servers, and what is left of them however the run ends ----------------------------

xvfb_pids=() jack_pids=() lane_users=()
cleanup() {
  local pid tests=()
  trap - INT TERM
  # The run ends its own processes here; the watcher is for when it cannot.
  kill -KILL "$watch_pid" 2>/dev/null || true
  # Tests still running (the run was interrupted) end before their servers: a JACK server that
  # stops while a client of it closes may wait on that client for ever.
  for pid in $(descendants $$); do
    [[ " ${xvfb_pids[*]} ${jack_pids[*]} " == *" $pid "* ]] || tests+=("$pid")
  done
  end_processes "${tests[@]}"
  end_processes "${xvfb_pids[@]}" "${jack_pids[@]}"
  free_lane_memory "${lane_users[@]}"
  # Slots of test servers that were killed, here or by a time-out, are freed for the next run.
  python3 "$root/scripts/jack_reclaim.py" || true
  print_stages
  rm -rf "$scratch" "$run_record"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stage install bash scripts/install-deps.sh

build=build/test
stage configure quiet cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_SANITIZE=ON -DTV_FUZZ=ON -DTV_BENCH=OFF -DTV_SHARED_LAYERS=ON
stage build cmake --build "$build"

# Builds no test waits for: the program as the README builds it, with gcc, optimised, with the
# benchmarks in the configuration they measure (a gcc warning fails the run), and the tests of
# worker threads (label tsan) again under ThreadSanitizer, only their targets. They run at the
# lowest priority beside the tests, taking the CPU that the tests leave idle, without starving
# the JACK server or a test's client.
release=build/gcc
tsan=build/tsan
tsan_targets=(template_worker_tests sets_worker_tests plugins_thread_tests editor_thread_tests
  panels_thread_tests plugins_vst_tests plugins_au_tests)
# The VST instrument's editor beside its render and MIDI threads needs a display: an X server
# of its own, as the side builds start before the run's servers. The Audio Unit instrument's
# view opens and closes while its render thread runs.
tsan_display_targets=(plugins_vst_gui_tests plugins_au_gui_tests)
tsan_tests() {
  local target rc=0
  for target in "${tsan_targets[@]}" "${tsan_display_targets[@]}"; do
    local run=(timeout -k 10 600 "$tsan/bin/$target")
    [[ " ${tsan_display_targets[*]} " != *" $target "* ]] ||
      run=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}")
    env "${test_env[@]}" TSAN_OPTIONS=halt_on_error=1:suppressions=$root/tests/tsan.supp \
      "${run[@]}" || rc=1
  done
  return "$rc"
}
side_builds() {
  stage "gcc configure" quiet nice -n 19 cmake -S . -B "$release" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DTV_TESTS=OFF -DTV_BENCH=ON -DTV_WERROR=ON &&
    stage "gcc build" nice -n 19 cmake --build "$release" || return 1
  stage "ThreadSanitizer configure" quiet nice -n 19 cmake -S . -B "$tsan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTV_TSAN=ON -DTV_FUZZ=OFF -DTV_BENCH=OFF -DTV_SHARED_LAYERS=ON &&
    stage "ThreadSanitizer build" nice -n 19 cmake --build "$tsan" \
      --target "${tsan_targets[@]}" "${tsan_display_targets[@]}" &&
    stage "ThreadSanitizer tests" tsan_tests
}
# What the tests see: a private HOME, removed afterwards. The side builds keep the caller's
# HOME, where a compiler cache may live.
test_env=(HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/home/.config"
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache")
mkdir -p "$scratch/home" "$scratch/tmp"
side_builds >"$scratch/side-builds.out" 2>&1 &
side_pid=$!

export "${test_env[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Screenshots and other pictures the tests leave for people to look at.
export TV_TEST_OUTPUT=$root/$build/test-output
mkdir -p "$TV_TEST_OUTPUT"

# Private X servers for the tests that need a display: one for all the display tests but the
# focus group and the MIDI tests; for the focus group (tests that take the display's pointer,
# keyboard focus or clipboard) one per two cores; and one for each MIDI lane (below). A focus or
# MIDI display runs one test at a time, so no other test's window can take the focus or cover a
# window while a test moves the pointer or types. Keys do not repeat: on a loaded machine a
# typed key's release can come later than the repeat delay, and the key then came many times.
start_xvfb() {  # start_xvfb <name>
  exec 3>"$scratch/$1.display"
  start_server "$scratch/$1.log" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r
  xvfb_pids+=($!)
  exec 3>&-
}
# Xvfb writes its display number once it takes connections; without it the display tests
# cannot run, and the run fails here rather than later.
wait_xvfb() {  # wait_xvfb <name> <pid>: prints the display
  for _ in $(seq 100); do
    [ -s "$scratch/$1.display" ] && break
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  local number
  number=$(head -n1 "$scratch/$1.display" 2>/dev/null || true)
  if ! [[ $number =~ ^[0-9]+$ ]] || ! kill -0 "$2" 2>/dev/null; then
    cat "$scratch/$1.log" >&2
    echo "Xvfb did not start: the display tests need it" >&2
    exit 1
  fi
  echo ":$number"
}
# The MIDI tests (label midi, with a display or without) run in lanes, each lane with a JACK
# server, an X server and a user of its own and one test at a time on them, so a test has its
# server's ports and its display to itself as when all ran one after another.
#
# libjack names a client's socket after the client and its user alone
# (/dev/shm/jack_<client>_<uid>_0), whatever its server, and removes what is there before making
# it: two clients of one name and one user opening at once on two servers take each other's
# socket, and one server's answers reach a test of another lane (every test's program is
# "Tonevault"). So a lane runs beside the other tests only under a user of its own, which a run
# as root can take (numbers no account uses, chosen by this run, so that two runs side by side
# differ); elsewhere one lane runs after the other tests. Two lanes at most: JACK's registry
# holds 8 servers a machine, a few tests start servers of their own, and another run may be
# beside this one.
midi_lanes=$((cores >= 6 ? 2 : 1))
if [ "$(id -u)" = 0 ]; then
  for i in $(seq "$midi_lanes"); do
    user=$((200000 + ($$ % 100000) * 4 + i))
    ! getent passwd "$user" >/dev/null || break
    # The user must reach the tree: a clone in a private folder (mktemp -d) is not its to read.
    setpriv --reuid="$user" --regid="$user" --clear-groups test -r "$root/$build/CTestTestfile.cmake" \
      2>/dev/null || break
    lane_users+=("$user")
  done
fi
midi_beside=1
if [ "${#lane_users[@]}" -lt "$midi_lanes" ]; then
  midi_lanes=1 midi_beside=0 lane_users=(-)
fi
note_run lanes "${lane_users[*]}"
focus_count=$((cores / 2 > 1 ? cores / 2 : 1))
start_xvfb shared
for i in $(seq "$focus_count"); do start_xvfb "focus$i"; done
for i in $(seq "$midi_lanes"); do start_xvfb "midi$i"; done
display=$(wait_xvfb shared "${xvfb_pids[0]}")
focus_displays=() midi_displays=()
for i in $(seq "$focus_count"); do focus_displays+=("$(wait_xvfb "focus$i" "${xvfb_pids[$i]}")"); done
for i in $(seq "$midi_lanes"); do
  midi_displays+=("$(wait_xvfb "midi$i" "${xvfb_pids[$((focus_count + i))]}")")
done

# Private JACK servers with a dummy driver, no sound hardware needed: one for each MIDI lane,
# named after this run. Each is stopped as asked when this script ends, however it ends. A
# client that a busy machine keeps from its cycle for a while is waited for (-t), not put out of
# the graph. The other tests see a server name that no server has (the program then runs
# without MIDI, as they expect), never a server of the machine's own; JACK's registry holds 8
# servers a machine, and the tests that start servers of their own need free slots. Servers
# killed earlier on this machine may hold slots; they are freed first.
python3 "$root/scripts/jack_reclaim.py"
export JACK_NO_AUDIO_RESERVATION=1
# A lane's user has a HOME and a TMPDIR of its own; the run's pictures and ctest's records are
# its to write too.
chmod 755 "$scratch"
for user in "${lane_users[@]}"; do
  [ "$user" = - ] && continue
  mkdir -p "$scratch/user$user/home" "$scratch/user$user/tmp"
  chown -R "$user:$user" "$scratch/user$user"
done
if [ "${lane_users[0]}" != - ]; then
  mkdir -p "$build/Testing/Temporary"
  chmod -R a+rwX "$build/Testing" "$TV_TEST_OUTPUT"
fi
# A lane's server and tests run before other work of the machine (nice -10), and the server's
# and its clients' process threads in real time where the machine allows it (a lane's user keeps
# the right to set priorities, and only that, from root): a JACK server or client kept from its cycle
# misses it, and MIDI events between clients are dropped or repeated. Under the headless tests'
# load a server out of real time missed thousands of cycles a minute, in real time a dozen.
keep_nice=()
if setpriv --inh-caps=+sys_nice --ambient-caps=+sys_nice true 2>/dev/null; then
  keep_nice=(--inh-caps=+sys_nice --ambient-caps=+sys_nice)
fi
user_command() {  # user_command <user, or ->: sets as_user_command, what runs a command as the user
  local home=$scratch/user$1/home
  as_user_command=()
  [ "$1" = - ] && return
  as_user_command=(nice -n -10 setpriv --reuid="$1" --regid="$1" --clear-groups
    "${keep_nice[@]}" env HOME="$home"
    TMPDIR="$scratch/user$1/tmp" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache")
}
as_user() {  # as_user <user, or -> <command...>: the command as the lane's user
  local as_user_command
  user_command "$1"
  shift
  "${as_user_command[@]}" "$@"
}
start_jack() {  # start_jack <name> <user, or ->
  local as_user_command
  user_command "$2"
  # Without the right to real time the server says so and runs without it. In step with its
  # clients (--sync): a cycle waits for every client, so one that a loaded machine kept from
  # its time is late, and drops nothing the cycles carry.
  "${as_user_command[@]}" setpriv --pdeathsig TERM jackd --realtime --sync -t 5000 -n "$1" -d dummy \
    -r 48000 -p 256 >"$scratch/jackd-$1.log" 2>&1 &
  jack_pids+=($!)
}
wait_jack() {  # wait_jack <name> <user, or ->
  JACK_DEFAULT_SERVER=$1 as_user "$2" jack_wait -w -t 10 >/dev/null 2>&1 ||
    { cat "$scratch/jackd-$1.log"; echo "jackd $1 did not start" >&2; exit 1; }
}
export JACK_DEFAULT_SERVER=tonevault-test-$$-none JACK_NO_START_SERVER=1
midi_servers=()
for i in $(seq "$midi_lanes"); do
  midi_servers+=("tonevault-test-$$-midi$i")
done
for i in "${!midi_servers[@]}"; do start_jack "${midi_servers[$i]}" "${lane_users[$i]}"; done
for i in "${!midi_servers[@]}"; do wait_jack "${midi_servers[$i]}" "${lane_users[$i]}"; done

# A label that matches no test is an error, so no group can pass by being empty.
ctest_args=(--test-dir "$build" --no-tests=error --output-on-failure)
run_ctest() { ctest "${ctest_args[@]}" "$@"; }
# The test executables are listed into groups once, before the stages that run side by side ask
# for them.
run_ctest -N >/dev/null

# Tests start longest first, by the times ctest keeps from earlier runs, so that no long test
# starts last. A fresh build starts from the times of a recent run, kept in tests/; those also
# stand for a test whose last run was cut short (ctest then keeps a time of 0).
costs=$build/Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp tests/ctest-costs.txt "$costs"
fi
test_queue() {  # test_queue <ctest selection...>: the numbers of the tests chosen, longest first
  run_ctest -N "$@" | sed -n 's/^ *Test *#\([0-9]*\): *\([^ ]*\).*/\1 \2/p' |
    awk -v kept="$root/tests/ctest-costs.txt" -v costs="$costs" '
      function read(file,   line, f) {
        while ((getline line < file) > 0 && line != "---") {
          split(line, f, " ")
          if (!(f[1] in cost) || f[3] > cost[f[1]]) cost[f[1]] = f[3]
        }
      }
      BEGIN { read(kept); read(costs) }
      { print (($2 in cost) ? cost[$2] : 0), $1 }' |
    sort -k1,1gr -k2,2n | cut -d' ' -f2
}

# Lanes: a worker per lane takes the next test of one list until none is left, and runs it
# alone on its lane's X and JACK servers; a test sees the display only when it is labelled gui,
# so that an unexpected alert of a headless test cannot wait for a click. Each worker's output
# is shown whole once all have ended.
next_test() {  # next_test <list>: prints the next test's number and takes it off; false when none
  flock "$1.lock" bash -c 'read -r number <"$0" || exit 1; sed -i 1d "$0"; echo "$number"' "$1"
}
lane_worker() {  # lane_worker <list> <niceness> <display> <JACK server> <user, or -> <scratch file>
  local number failed=0
  while number=$(next_test "$1"); do
    (
      export JACK_DEFAULT_SERVER=$4
      if grep -qx "$number" "$1.gui"; then export DISPLAY=$3; fi
      as_user "$5" nice -n "$2" ctest "${ctest_args[@]}" --timeout 600 -I "$number,$number"
    ) >"$6" 2>&1 || failed=1
    grep -Ev '^(Test project |Internal ctest changing|\s*Start +[0-9]+:|$|100% tests passed|Total Test time|Label Time Summary:|\w+ += .* sec\*proc)' \
      "$6" || true
  done
  return "$failed"
}
run_lanes() {  # run_lanes <title> <tag> <niceness> <ctest selection> -- <display> <JACK server> <user> [...]
  local title=$1 tag=$2 niceness=$3 list=$scratch/$2.list i rc=0 selection=() pids=() displays=()
  shift 3
  while [ "$1" != -- ]; do selection+=("$1"); shift; done
  shift
  test_queue "${selection[@]}" >"$list"
  test_queue "${selection[@]}" -L gui >"$list.gui" 2>/dev/null || true
  [ -s "$list" ] || { echo "no tests in the $title" >&2; return 1; }
  while [ $# -ge 3 ]; do
    displays+=("$1")
    i=${#pids[@]}
    stage "$title $((i + 1))" lane_worker "$list" "$niceness" "$1" "$2" "$3" "$scratch/$tag-test$i.out" \
      >"$scratch/$tag-worker$i.out" 2>&1 &
    pids+=($!)
    shift 3
  done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || rc=1; done
  for i in "${!pids[@]}"; do
    echo "--- on ${displays[$i]}"
    cat "$scratch/$tag-worker$i.out"
  done
  return "$rc"
}

# Headless tests never see a display; the display tests (label gui) get the private X servers.
# The MIDI lanes and the focus group run one test at a time and mostly wait (on a device's
# reply, on the X server), so they start first and take the run's longest path; the headless
# tests, the fuzzers and the other display tests fill the cores they leave idle. Each runs
# before the next in this order when they contend (nice): a lane's test and its JACK server run
# when their cycle comes (in real time where the machine allows it: out of real time, a server
# under the headless tests' load missed thousands of cycles and dropped MIDI events between
# clients), a focus test's pointer and keys are answered when it waits for them, and the
# fuzzers, bound by time, take what is left.
unset DISPLAY WAYLAND_DISPLAY
status=0
# Tests write only under their HOME. A folder asked for before it was set is "", and a file
# joined to it lands at the root, shared by every test process: what is new there is a fault.
root_before=$(ls -A /)
midi_args=()
for i in "${!midi_servers[@]}"; do
  midi_args+=("${midi_displays[$i]}" "${midi_servers[$i]}" "${lane_users[$i]}")
done
midi_lanes_run() {
  stage "MIDI tests" run_lanes "MIDI lane" midi 0 -L midi -- "${midi_args[@]}" >"$scratch/midi.out" 2>&1
}
if [ "$midi_beside" = 1 ]; then
  midi_lanes_run &
  midi_pid=$!
fi
focus_args=()
for d in "${focus_displays[@]}"; do focus_args+=("$d" "$JACK_DEFAULT_SERVER" -); done
stage "focus group" run_lanes "focus lane" focus 0 -L focus -LE midi -- "${focus_args[@]}" \
  >"$scratch/focus-group.out" 2>&1 &
focus_pid=$!
stage fuzzers nice -n 19 ctest "${ctest_args[@]}" -j "$cores" -L fuzz >"$scratch/fuzzers.out" 2>&1 &
fuzz_pid=$!
stage "headless tests" nice -n 10 ctest "${ctest_args[@]}" -j "$cores" --timeout 600 -LE "gui|midi|fuzz" \
  || status=1
DISPLAY=$display stage "display tests" nice -n 10 ctest "${ctest_args[@]}" -j "$cores" --timeout 600 \
  -L gui -LE "midi|focus" || status=1
wait "$fuzz_pid" || status=1
cat "$scratch/fuzzers.out"
wait "$focus_pid" || status=1
cat "$scratch/focus-group.out"
if [ "$midi_beside" = 1 ]; then
  wait "$midi_pid" || status=1
else
  midi_lanes_run || status=1
fi
cat "$scratch/midi.out"
root_new=$(comm -13 <(echo "$root_before") <(ls -A /))
if [ -n "$root_new" ]; then
  echo "=== tests wrote at the root of the file system, outside their HOME:" $root_new
  status=1
fi
wait "$side_pid" || status=1
echo "=== side builds"
cat "$scratch/side-builds.out"
exit $status
