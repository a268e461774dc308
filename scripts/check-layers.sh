#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it, or when code outside
# platform/ includes a toolkit or MIDI driver header. The layers, lowest first (the libraries
# link in the same order; see CMakeLists.txt). Folders quoted together are one layer and may
# include each other:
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

exit $status
