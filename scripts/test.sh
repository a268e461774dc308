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
# The cores the run may use: nproc counts only those taskset allows.
cores=$(nproc)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tonevault-test-XXXXXX")
stage_times=$scratch/stages

# stage <name> <command...>: runs one stage of the run; its status. Stages that run side by
# side each note their own time.
stage() {
  local name=$1 start rc=0 took
  shift
  start=$(date +%s)
  echo "=== $name"
  "$@" || rc=$?
  took=$(($(date +%s) - start))
  printf '%-30s %3d min %02d s%s\n' "$name" $((took / 60)) $((took % 60)) \
    "$([ "$rc" -eq 0 ] || echo "  (failed)")" | tee -a "$stage_times"
  return "$rc"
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

xvfb_pids=() jack_pid=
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
cleanup() {
  local pid
  trap - INT TERM
  # Tests still running (the run was interrupted) end before their servers.
  for pid in $(descendants $$); do
    [[ " ${xvfb_pids[*]} $jack_pid " == *" $pid "* ]] || kill "$pid" 2>/dev/null || true
  done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  # Slots of test servers that a time-out killed are freed for the next run.
  python3 "$root/scripts/jack_reclaim.py" || true
  print_stages
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stage install bash scripts/install-deps.sh

build=build/test
stage configure quiet cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_SANITIZE=ON -DTV_FUZZ=ON -DTV_BENCH=OFF
stage build cmake --build "$build"

# Builds no test waits for: the program as the README builds it, with gcc, optimised, with the
# benchmarks in the configuration they measure (a gcc warning fails the run), and the tests of
# worker threads (label tsan) again under ThreadSanitizer, only their targets. They run at the
# lowest priority beside the tests, taking the CPU that the MIDI tests (one at a time, mostly
# waiting on the instrument) leave idle, without starving the JACK server or a test's client.
release=build/gcc
tsan=build/tsan
tsan_targets=(template_worker_tests sets_worker_tests plugins_thread_tests)
tsan_tests() {
  local target rc=0
  for target in "${tsan_targets[@]}"; do
    env "${test_env[@]}" TSAN_OPTIONS=halt_on_error=1 timeout -k 10 600 "$tsan/bin/$target" || rc=1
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
    -DTV_TSAN=ON -DTV_FUZZ=OFF -DTV_BENCH=OFF &&
    stage "ThreadSanitizer build" nice -n 19 cmake --build "$tsan" --target "${tsan_targets[@]}" &&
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
# focus group, and for the focus group (tests that take the display's pointer, keyboard focus or
# clipboard) one per two cores, each running one test at a time, so no other test's window can
# take the focus or cover a window while a test moves the pointer or types.
start_xvfb() {  # start_xvfb <name>
  exec 3>"$scratch/$1.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/$1.log" 2>&1 &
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
focus_count=$((cores / 2 > 1 ? cores / 2 : 1))
start_xvfb shared
for i in $(seq "$focus_count"); do start_xvfb "focus$i"; done
display=$(wait_xvfb shared "${xvfb_pids[0]}")
focus_displays=()
for i in $(seq "$focus_count"); do focus_displays+=("$(wait_xvfb "focus$i" "${xvfb_pids[$i]}")"); done

# A private JACK server with a dummy driver for the MIDI tests: no sound hardware needed. It is
# stopped as asked when this script ends, however it ends. A client that a busy machine keeps
# from its cycle for a while is waited for (-t), not put out of the graph. Servers killed
# earlier on this machine may hold every slot of JACK's registry; the tests start servers of
# their own after this one.
python3 "$root/scripts/jack_reclaim.py"
export JACK_DEFAULT_SERVER=tonevault-test-$$ JACK_NO_AUDIO_RESERVATION=1
setpriv --pdeathsig TERM jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
  >"$scratch/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$scratch/jackd.log"; echo "jackd did not start" >&2; exit 1; }

# A label that matches no test is an error, so no group can pass by being empty.
run_ctest() { ctest --test-dir "$build" --no-tests=error --output-on-failure "$@"; }

# The focus group: a worker per display takes the next test of the list until none is left, and
# runs it alone on its display. Each worker's output is shown whole once all have ended.
focus_queue=$scratch/focus.queue
next_focus_test() {  # prints the next test's number and takes it off the list; false when none
  flock "$focus_queue.lock" bash -c 'read -r number <"$0" || exit 1; sed -i 1d "$0"; echo "$number"' \
    "$focus_queue"
}
focus_worker() {  # focus_worker <display> <scratch file>
  local number failed=0
  while number=$(next_focus_test); do
    DISPLAY=$1 run_ctest --timeout 600 -I "$number,$number" >"$2" 2>&1 || failed=1
    grep -Ev '^(Test project |Internal ctest changing|\s*Start +[0-9]+:|$|100% tests passed|Total Test time)' \
      "$2" || true
  done
  return "$failed"
}
run_focus_group() {
  local i rc=0 pids=()
  # Longest first, by the times ctest kept from earlier runs, so that no long test starts last.
  run_ctest -N -L focus -LE midi | sed -n 's/^ *Test *#\([0-9]*\): *\([^ ]*\).*/\1 \2/p' |
    awk -v costs="$build/Testing/Temporary/CTestCostData.txt" '
      BEGIN { while ((getline line < costs) > 0 && line != "---") { split(line, f, " "); cost[f[1]] = f[3] } }
      { print (($2 in cost) ? cost[$2] : 0), $1 }' |
    sort -k1,1gr -k2,2n | cut -d' ' -f2 >"$focus_queue"
  [ -s "$focus_queue" ] || { echo "no tests in the focus group" >&2; return 1; }
  for i in "${!focus_displays[@]}"; do
    focus_worker "${focus_displays[$i]}" "$scratch/focus-test$i.out" >"$scratch/focus-worker$i.out" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || rc=1; done
  for i in "${!pids[@]}"; do
    echo "--- on ${focus_displays[$i]}"
    cat "$scratch/focus-worker$i.out"
  done
  return "$rc"
}

# Headless tests never see a display, so an unexpected alert cannot wait for a click; the
# display tests (label gui) get the private X servers. The MIDI tests run one at a time, so the
# JACK server is never starved of CPU; those that also need a display (both labels) get both.
unset DISPLAY WAYLAND_DISPLAY
status=0
stage "headless tests" run_ctest -j "$cores" --timeout 600 -LE "gui|midi|fuzz" || status=1
stage "MIDI tests" run_ctest --timeout 600 -L midi -LE gui || status=1
# The focus group runs beside the other display tests.
stage "focus group" run_focus_group >"$scratch/focus-group.out" 2>&1 &
focus_pid=$!
DISPLAY=$display stage "display tests" run_ctest -j "$cores" --timeout 600 -L gui -LE "midi|focus" \
  || status=1
wait "$focus_pid" || status=1
cat "$scratch/focus-group.out"
# The fuzzers, CPU-bound, run at low priority beside the display and MIDI tests.
stage fuzzers nice -n 19 ctest --test-dir "$build" --no-tests=error --output-on-failure \
  -j "$cores" -L fuzz >"$scratch/fuzzers.out" 2>&1 &
fuzz_pid=$!
DISPLAY=$display stage "display and MIDI tests" run_ctest --timeout 600 -L gui -L midi || status=1
wait "$fuzz_pid" || status=1
cat "$scratch/fuzzers.out"
wait "$side_pid" || status=1
echo "=== side builds"
cat "$scratch/side-builds.out"
exit $status
