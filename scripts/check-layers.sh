#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it, when code outside
# platform/ includes a toolkit or MIDI driver header, or when a file of the tree calls itself a
# stand-in or says that a subsystem which is built is not built yet. The layers, lowest first
# (the libraries link in the same order; see CMakeLists.txt). Folders quoted together are one
# layer and may include each other:
layers=(platform core macro midi studio bank 'controls templates editor' sets collection shell panels plugins)
# usage: check-layers.sh [source root]   (default: the folder above this script)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A rank
all=()
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do
    rank[$folder]=$i
    all+=("$folder")
  done
done
folders=$(IFS='|'; echo "${all[*]}")

status=0
# platform/ cannot reach the others at all: its include path holds only its own folders (whose
# names, core/ gtk/ midi/, are its own subfolders).
for folder in "${all[@]:1}"; do
  [ -d "$root/$folder" ] || continue
  own=${rank[$folder]}
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ $rest =~ include[[:space:]]*\"([a-z]+)/ ]] || continue
    included=${BASH_REMATCH[1]}
    if [ "${rank[$included]}" -gt "$own" ]; then
      echo "${file#"$root"/}:$line: $folder/ includes a header of $included/, a layer above it" >&2
      status=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' \
             "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($folders)/" "$root/$folder")
done

# Only the platform layer sees the toolkits and the MIDI driver.
toolkit='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk/|gdk/|gdk-pixbuf/|glib|gio/|cairo|pango|rtmidi/|RtMidi|jack/|alsa/)'
for folder in "${all[@]:1}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    hit=${hit#"$root"/}
    echo "${hit%:*}: only platform/ may include toolkit or MIDI driver headers" >&2
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$toolkit" "$root/$folder")
done

# A finished tree holds no file that calls itself a stand-in (test doubles in tests/ aside) and
# no text that says a subsystem which exists is not built yet. The subsystems, each with a file
# that shows it is built:
subsystems=(
  'collection|collection/TVTDBase.cpp'
  'bank (editor|window)|bank/TVTBankWindow.cpp'
  'patch editor|editor window|editor/TVTEdit.cpp'
  'MIDI monitor|midi/MidiMonitor.cpp'
  'studio|studio/StudioDoc.cpp'
  'set (document|window)|sets/VTGrpDoc.cpp'
  'macro (language|interpreter|compiler)|macro/Interpreter.h'
)
# This check and its test hold the words themselves.
words=(grep -rIniE --exclude-dir=build --exclude-dir=.git --exclude=check-layers.sh
  --exclude=check_layers_test.sh)
report() {  # report <message> < hits: each hit (file:line:...) as file:line: message
  local hit
  while IFS= read -r hit; do
    hit=${hit#"$root"/}
    echo "${hit%%:*}:$(cut -d: -f2 <<<"$hit"): $1" >&2
    status=1
  done
}
report "calls itself a stand-in" < <("${words[@]}" --exclude-dir=tests '\bstand-?ins?\b' "$root")
report "a stand-in's file" < <(find "$root" \( -name build -o -name .git -o -name tests \) -prune -o \
  \( -iname '*standin*' -o -iname '*stand-in*' \) -print | sed 's/$/:1:/')
report "waits for a subsystem" < <("${words[@]}" \
  'real subsystem|replaces? this file|subsystems? (that are )?not (yet )?built|until (the|those) subsystems?' "$root")
for entry in "${subsystems[@]}"; do
  name=${entry%|*}
  [ -e "$root/${entry##*|}" ] || continue
  report "says a subsystem that is built is not built yet" < <("${words[@]}" "not (yet )?built" "$root" |
    grep -iE "^[^:]*:[0-9]+:.*($name)")
done

exit $status
