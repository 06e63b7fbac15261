#!/usr/bin/env bash
# The README's pictures of the screens: one photograph through the application as a user goes,
# headless in the default 540 x 960 window, with the photo as the camera (--camera file:PHOTO):
# the camera screen's live preview, the edit panel with a preset picked, the developed print.
#
#   scripts/screens.sh [--build DIR] [-o DIR] PHOTO
#
# --build   the build tree with orvelline and the assets (default build/), brought up to date
# -o        where the three JPEGs go (default docs/): screen-camera.jpg, screen-edit.jpg,
#           screen-print.jpg
# The run uses a temporary data directory.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
out=$repo/docs
photo=
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    -o) out=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "screens: unknown option $1" >&2; exit 2 ;;
    *) photo=$1; shift ;;
  esac
done
if [ -z "$photo" ]; then
  echo "usage: scripts/screens.sh [--build DIR] [-o DIR] PHOTO" >&2
  exit 2
fi
photo=$(cd "$(dirname "$photo")" && pwd)/$(basename "$photo")
cmake --build "$build" --target orvelline catalogue >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/script.txt" <<SCRIPT
wait 1
# the preview comes on the camera's own clock
wait-camera
wait-camera
screenshot "$out/screen-camera.jpg"
tap button_shoot
# developed, and the cover faded
wait 5.5
tap button_edit
wait 0.6
tap "Cool Morning"
wait 0.3
screenshot "$out/screen-edit.jpg"
back
wait 1
screenshot "$out/screen-print.jpg"
SCRIPT
mkdir -p "$out"
"$build/orvelline" --headless --camera "file:$photo" --data-dir "$work/data" --script "$work/script.txt"
echo "wrote $out/screen-camera.jpg, screen-edit.jpg, screen-print.jpg"
