#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test: unit tests, the display tests under Xvfb and each fuzzer briefly. Tests
# write only under a private HOME that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_SANITIZE=ON -DTV_FUZZ=ON -DTV_BENCH=ON >/dev/null
cmake --build "$build"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tonevault-test-XXXXXX")
xvfb_pids=() jack_pid=
cleanup() {
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home TMPDIR=$scratch/tmp
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$TMPDIR"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Screenshots and other pictures the tests leave for people to look at.
export TV_TEST_OUTPUT=$root/$build/test-output
mkdir -p "$TV_TEST_OUTPUT"

# Private X servers for the tests that need a display: one for the tests that take the display's
# pointer and keyboard focus (label focus, one at a time), one for all the others, so no other
# test's window can take the focus or cover a window while a test moves the pointer or types.
xvfb_pids=()
start_xvfb() {  # start_xvfb <name>: prints the display
  exec 3>"$scratch/$1.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/$1.log" 2>&1 &
  xvfb_pids+=($!)
  exec 3>&-
}
# Xvfb writes its display number once it takes connections; without it the display tests
# cannot run, and the run fails here rather than later.
wait_xvfb() {  # wait_xvfb <name> <pid>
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
start_xvfb shared
start_xvfb focus
display=$(wait_xvfb shared "${xvfb_pids[0]}")
focus_display=$(wait_xvfb focus "${xvfb_pids[1]}")

# A private JACK server with a dummy driver for the MIDI tests: no sound hardware needed.
export JACK_DEFAULT_SERVER=tonevault-test-$$ JACK_NO_AUDIO_RESERVATION=1
# Servers killed earlier on this machine may hold every slot; the tests start servers of their own.
python3 "$root/scripts/jack_reclaim.py"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$scratch/jackd.log"; echo "jackd did not start" >&2; exit 1; }

# Headless tests never see the display, so an unexpected alert cannot wait for a click; the
# display tests (label gui) get the private X servers.
# The MIDI tests run one at a time, so the JACK server is never starved of CPU; those that also
# need a display (both labels) get both.
unset DISPLAY WAYLAND_DISPLAY
status=0
# A label that matches no test is an error, so no group can pass by being empty.
run_ctest() { ctest --test-dir "$build" --no-tests=error --output-on-failure "$@"; }
run_ctest -j "$(nproc)" --timeout 600 -LE "gui|midi" || status=1
run_ctest --timeout 180 -L midi -LE gui || status=1
# The focus group runs on its own display beside the other display tests; each pass's output
# is shown whole once both have ended.
DISPLAY=$focus_display run_ctest --timeout 600 -L focus -LE midi >"$scratch/focus.out" 2>&1 &
focus_pid=$!
DISPLAY=$display run_ctest -j "$(nproc)" --timeout 600 -L gui -LE "midi|focus" || status=1
wait "$focus_pid" || status=1
cat "$scratch/focus.out"
DISPLAY=$display run_ctest --timeout 180 -L gui -L midi || status=1

# The tests of worker threads (label tsan) again under ThreadSanitizer: only their targets.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_TSAN=ON -DTV_FUZZ=OFF -DTV_BENCH=OFF >/dev/null
tsan_targets=(template_worker_tests)
cmake --build "$tsan" --target "${tsan_targets[@]}"
for target in "${tsan_targets[@]}"; do
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/$target" || status=1
done
exit $status
