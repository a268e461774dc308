#!/usr/bin/env bash
# The desktop entry as the install puts it in place: desktop-file-validate finds nothing to
# say, the icon is there at each size, the document types are known to the desktop's MIME
# database, and opening a document of each type through the desktop (gio open) starts the
# program named in the entry with the document's path.
# Arguments: the build folder, the program's file name, the test fixtures folder.
set -euo pipefail
build=$1 program=$2 fixtures=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/desktop-entry-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
share=$prefix/share
# The desktop reads only these folders: the install's and the system's, no user's own.
export XDG_DATA_DIRS=$share:/usr/share XDG_DATA_HOME=$work/user XDG_CONFIG_HOME=$work/user
mkdir -p "$work/user"
said=$(cmake --install "$build" --prefix "$prefix" --component desktop 2>&1 >/dev/null) ||
  fail "the install failed"
[ -z "$said" ] || fail "the install says: $said"

entry=$share/applications/tonevault.desktop
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate says: $said"

key() { sed -n "s/^$1=//p" "$entry"; }
exec_line=$(key Exec)
[ "$exec_line" = "$program %F" ] || fail "Exec is '$exec_line', not '$program %F'"

# Each size in its folder, at that size (the PNG header's width and height).
icon=$(key Icon)
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  if [ ! -f "$png" ]; then
    fail "no $png"
    continue
  fi
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$icon.svg" || fail "the SVG icon is not well-formed"

mime=$share/mime/packages/tonevault.xml
xmllint --noout "$mime" || fail "the MIME file is not well-formed"
said=$(update-mime-database "$share/mime" 2>&1) || fail "update-mime-database failed"
[ -z "$said" ] || fail "update-mime-database says: $said"

# A stand-in for the program records the arguments the desktop starts it with.
mkdir -p "$work/bin"
cat >"$work/bin/$program" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >>"$work/started"
STANDIN
chmod +x "$work/bin/$program"
export PATH=$work/bin:$PATH

# One document of each kind, with the bytes such a file starts with.
docs="$work/My Documents"
mkdir -p "$docs"
cp "$fixtures/disk/set.klst" "$docs/Live Set.kls"
cp "$fixtures/disk/collection.kldb" "$docs/Library.KLC"
printf 'KLDT\0\0\0\0\0\0\2\14' >"$docs/Desk.klw"
printf 'KL9 studio setup\0' >"$docs/Studio.kl9"
printf '\360\175\000\021\367' >"$docs/Program.syx"
cp "$fixtures/shell/smf/two-tracks.mid" "$docs/Song.mid"

types=";$(key MimeType)"
for doc in "$docs"/*; do
  name=${doc##*/}
  type=$(gio info -a standard::content-type "$doc" | sed -n 's/^ *standard::content-type: //p')
  case $types in
    *";$type;"*) ;;
    *) fail "$name is $type, which the entry does not list" ;;
  esac
  rm -f "$work/started"
  gio open "$doc" || fail "gio open $name failed"
  for _ in $(seq 50); do [ -s "$work/started" ] && break; sleep 0.1; done
  started=$(cat "$work/started" 2>/dev/null || true)
  [ "$started" = "$doc" ] || fail "opening $name started the program with '$started'"
done

[ "$failures" -eq 0 ] || exit 1
echo "desktop entry, icon and document types in place"
