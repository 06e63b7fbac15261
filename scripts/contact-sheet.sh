#!/usr/bin/env bash
# The contact sheet of the looks: photographs developed through every factory preset of the
# built catalogue by `orvelline develop`, tiled with the presets' names and their film, FX and
# border into one JPEG (docs/looks.jpg, shown in the README).
#
#   scripts/contact-sheet.sh [-o OUT.jpg] [--build DIR] [--columns N] PHOTO [PHOTO...]
#
# -o        the sheet (default docs/looks.jpg)
# --build   the build tree with orvelline, presetgen and the assets (default build/); the two
#           programs are brought up to date first
# --columns prints a row (default 5)
# Every photo is developed at "lo" through each preset in turn, photo by photo. Nothing outside
# a temporary directory is touched but the sheet.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
out=$repo/docs/looks.jpg
build=$repo/build
columns=5
photos=()
while [ $# -gt 0 ]; do
  case $1 in
    -o) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --columns) columns=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "contact-sheet: unknown option $1" >&2; exit 2 ;;
    *) photos+=("$1"); shift ;;
  esac
done
if [ ${#photos[@]} -eq 0 ]; then
  echo "usage: scripts/contact-sheet.sh [-o OUT.jpg] [--build DIR] [--columns N] PHOTO [PHOTO...]" >&2
  exit 2
fi
for photo in "${photos[@]}"; do
  [ -r "$photo" ] || { echo "contact-sheet: cannot read $photo" >&2; exit 1; }
done
build=$(cd "$build" && pwd) # the develop command wants absolute paths

cmake --build "$build" --target orvelline presetgen -- -j4 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tiles=()
while IFS=$'\t' read -r id name film fx border; do
  for ((i = 0; i < ${#photos[@]}; i++)); do
    print=$work/$id-$i.png
    "$build/orvelline" develop "${photos[$i]}" -o "$print" --preset "$id" --size lo \
      --data-dir "$work/data" --assets "$build/assets"
    tiles+=("$print" "$name" "$film · $fx · $border")
  done
done < <("$build/presetgen" presets "$build/assets/orvelline.db")
[ ${#tiles[@]} -gt 0 ] || { echo "contact-sheet: the catalogue lists no factory presets" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
"$build/presetgen" sheet "$out" --columns "$columns" "${tiles[@]}"
echo "$out: $(( ${#tiles[@]} / 3 )) prints"
