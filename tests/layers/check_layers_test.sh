#!/usr/bin/env bash
# The layer check passes on the source tree and fails, naming the file, on each planted include
# of a header from a layer above, on a toolkit header outside platform/ and on each planted word
# of an unfinished tree.
set -uo pipefail
source_root=$1
check=$source_root/scripts/check-layers.sh
status=0

if ! bash "$check" "$source_root"; then
  echo "FAIL: the source tree breaks its layers" >&2
  status=1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# expect_reported <separator> [file...]: each planted "file<separator>line" of standard input,
# alone in a tree that holds the given files too (empty), is reported by the check, which names
# the file and the line.
expect_reported() {
  local separator=$1 file line marker output tree=$scratch/tree
  shift
  while IFS=$separator read -r file line; do
    rm -rf "$tree"
    for marker in "$@"; do mkdir -p "$tree/$(dirname "$marker")" && : >"$tree/$marker"; done
    mkdir -p "$tree/$(dirname "$file")"
    echo "$line" >"$tree/$file"
    output=$(bash "$check" "$tree" 2>&1)
    if [ $? -eq 0 ] || ! grep -q "^$file:1: " <<<"$output"; then
      echo "FAIL: '$line' in $file was not reported (got: $output)" >&2
      status=1
    fi
  done
}
# folder/file and the line planted in it
expect_reported '|' <<'PLANTED'
core/Planted.cpp|#include "midi/OtAMidi.h"
core/Planted.h|  #  include "shell/VTApp.h"
macro/Planted.cpp|#include "midi/Transport.h"
midi/Planted.cpp|#include "studio/VTStudioDoc.h"
studio/Planted.cpp|#include "shell/MainFrame.h"
bank/Planted.cpp|#include "editor/Anything.h"
bank/Planted.h|#include "controls/VTControl.h"
controls/Planted.cpp|#include "sets/Anything.h"
templates/Planted.h|#include "collection/Anything.h"
editor/Planted.cpp|#include "shell/VTApp.h"
collection/Planted.cpp|#include "shell/VTApp.h"
midi/Planted.cpp|#include <gtk/gtk.h>
shell/Planted.cpp|#include "RtMidi.h"
PLANTED

# Including downwards or sideways within a layer is fine; the editor's three folders are one
# layer.
rm -rf "$scratch/tree"
mkdir -p "$scratch/tree/shell" "$scratch/tree/midi" "$scratch/tree/controls" \
  "$scratch/tree/templates" "$scratch/tree/editor"
echo '#include "core/VTBasics.h"' >"$scratch/tree/shell/Fine.cpp"
echo '#include "macro/Interpreter.h"' >"$scratch/tree/midi/Fine.cpp"
echo '#include "editor/VTCallback.h"' >"$scratch/tree/controls/Fine.cpp"
echo '#include "templates/Anything.h"' >"$scratch/tree/editor/Fine.cpp"
echo '#include "controls/VTControl.h"' >"$scratch/tree/templates/Fine.h"
echo '#include "bank/Anything.h"' >"$scratch/tree/editor/Lower.cpp"
if ! bash "$check" "$scratch/tree"; then
  echo "FAIL: an include of a lower layer was reported" >&2
  status=1
fi

# The words of an unfinished tree: each planted file is reported, in a tree where the subsystems
# named are built.
expect_reported '@' collection/TVTDBase.cpp studio/StudioDoc.cpp midi/MidiMonitor.cpp <<'PLANTED'
core/Planted.cpp@// A stand-in for the studio, until it exists.
shell/PlantedStandIn.cpp@int planted = 0;
shell/Planted.h@// The real subsystem replaces the definitions below.
core/Planted.h@// Services of subsystems not built yet.
README.md@| `collection/` | the collection (not built yet: an empty library in its place) |
midi/Planted.cpp@// The MIDI monitor is not yet built; its window stays empty.
PLANTED

# Test doubles may stand in for what they replace, and a piece that does not exist may be
# called not built.
rm -rf "$scratch/tree"
mkdir -p "$scratch/tree/tests/shell" "$scratch/tree/shell"
echo '// A stand-in for the studio that records what it is asked.' >"$scratch/tree/tests/shell/Fakes.h"
echo '// The collection is not built yet: its commands show disabled.' >"$scratch/tree/shell/Menus.cpp"
if ! bash "$check" "$scratch/tree"; then
  echo "FAIL: a test double or a missing subsystem was reported" >&2
  status=1
fi
exit $status
