#!/usr/bin/env bash
# The README's pictures of the screens: photographs through the application as a user goes,
# headless in the default 540 x 960 window, with a photo as the camera (--camera file:PHOTO):
# the camera screen's live preview, the edit panel with a preset picked, the developed print,
# then, after each photo was saved, the gallery's grid and a picture opened with its actions.
#
#   scripts/screens.sh [--build DIR] [-o DIR] PHOTO [PHOTO...]
#
# --build   the build tree with orvelline and the assets (default build/), brought up to date
# -o        where the JPEGs go (default docs/): screen-camera.jpg, screen-edit.jpg,
#           screen-print.jpg (of the first photo), screen-gallery.jpg, screen-page.jpg
# The run uses a temporary data directory.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
out=$repo/docs
photos=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    -o) out=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "screens: unknown option $1" >&2; exit 2 ;;
    *) photos+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
if [ ${#photos[@]} -eq 0 ]; then
  echo "usage: scripts/screens.sh [--build DIR] [-o DIR] PHOTO [PHOTO...]" >&2
  exit 2
fi
cmake --build "$build" --target orvelline catalogue >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first photo: the camera, the edit panel and the print, which is then saved.
cat > "$work/first.txt" <<SCRIPT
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
tap Keepsake
wait 0.3
screenshot "$out/screen-edit.jpg"
back
wait 1
screenshot "$out/screen-print.jpg"
tap button_save
tap button_mid
wait 1.8
wait-saved
SCRIPT
# Each further photo: shot, developed and saved on the current preset.
cat > "$work/more.txt" <<SCRIPT
wait 1
wait-camera
tap button_shoot
wait 5.5
tap button_save
tap button_mid
wait 1.8
wait-saved
SCRIPT
# The gallery, newest first, and its first picture opened with the actions shown.
cat > "$work/gallery.txt" <<SCRIPT
wait 1
tap button_gallery
wait 1
wait-pictures
screenshot "$out/screen-gallery.jpg"
tap-at 192 1528
wait 0.8
wait-pictures
tap pageview_image
wait 0.3
screenshot "$out/screen-page.jpg"
SCRIPT
mkdir -p "$out"
run() { "$build/orvelline" --headless --camera "file:$1" --data-dir "$work/data" --script "$2"; }
run "${photos[0]}" "$work/first.txt"
for photo in "${photos[@]:1}"; do run "$photo" "$work/more.txt"; done
run "${photos[0]}" "$work/gallery.txt"
echo "wrote $out/screen-camera.jpg, screen-edit.jpg, screen-print.jpg, screen-gallery.jpg, screen-page.jpg"
