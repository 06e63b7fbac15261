#!/usr/bin/env bash
# How fast `orvelline develop` is next to other programs applying the same film lookup, and
# next to the least any JPEG-to-JPEG program must do (decode and encode: djpeg | cjpeg).
#
#   bench/develop-compare.sh [PHOTO]
#
# PHOTO (any picture ffmpeg reads) is cropped and scaled to 12 megapixels; without it the
# synthetic photo of tools/benchprep is used. Settings (environment):
#   BUILD_DIR   build tree (default: build/ of this checkout), configured and built here
#   WORK_DIR    where the pictures, the data directory and the results go (default: a
#               fresh temporary directory)
#   FILM FX BORDER   the effects (default: warm, clean, classic)
#   RUNS        timed runs per contender (default 10), after two untimed ones
#   BATCH       photos in the batch run (default 20)
#
# It installs ffmpeg, gmic, libjpeg-turbo-progs and hyperfine with apt-get when they are
# missing (as root or through sudo), then prints each contender's median and the ratios the
# goals are stated in.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
work=${WORK_DIR:-$(mktemp -d -t orvelline-bench-XXXXXX)}
film=${FILM:-warm}
fx=${FX:-clean}
border=${BORDER:-classic}
runs=${RUNS:-10}
batch=${BATCH:-20}

# --- what it compares against

packages=(ffmpeg gmic libjpeg-turbo-progs hyperfine)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null; then sudo=(sudo); else
    echo "Missing and neither root nor sudo available: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; }
fi

# --- Orvelline and its helpers

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" -j"${BUILD_JOBS:-4}" orvelline benchprep lutgen >/dev/null

# --- the pictures

mkdir -p "$work"
cd "$work"
if [ $# -ge 1 ]; then
  ffmpeg -loglevel error -y -i "$1" \
    -vf "scale=4000:3000:force_original_aspect_ratio=increase,crop=4000:3000" -q:v 2 photo.jpg
else
  "$build/benchprep" photo --size 4000x3000 photo.jpg
fi
# The film's lookup picture is what lutgen makes for the film's look; as a HaldCLUT the same
# cube serves ffmpeg and G'MIC.
look=$(sed -n 's/^look[[:space:]]\+\([A-Za-z0-9_.-]\+\).*/\1/p' "$repo/assets/effects/film/$film/film.txt")
"$build/lutgen" "$look" lookup.png
"$build/benchprep" hald lookup.png hald.png

rm -rf batch batch-out data
mkdir -p batch
for i in $(seq -w 1 "$batch"); do cp photo.jpg "batch/photo-$i.jpg"; done

develop=("$build/orvelline" develop --data-dir "$work/data" --film "$film" --fx "$fx" --border "$border" --size hi)
# The first run installs the catalogue and the effects, as the application's first start does.
"${develop[@]}" photo.jpg -o orvelline.jpg

# --- the runs

timed() { # name command...
  local name=$1
  shift
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$name.json" "$*" >/dev/null
}
median() { # seconds, from hyperfine's JSON
  sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$1.json" | head -n 1
}

timed orvelline "${develop[*]} photo.jpg -o orvelline.jpg"
timed ffmpeg "ffmpeg -loglevel error -y -i photo.jpg -i hald.png -filter_complex [0][1]haldclut -frames:v 1 -q:v 2 ffmpeg.jpg"
timed gmic "gmic -v -1 photo.jpg hald.png map_clut[0] [1] rm[1] o gmic.jpg,92"
timed floor "sh -c 'djpeg photo.jpg | cjpeg -quality 90 > floor.jpg'"
timed batch "sh -c 'rm -rf batch-out && exec ${develop[*]} batch/photo-*.jpg -o batch-out'"

o=$(median orvelline) f=$(median ffmpeg) g=$(median gmic) fl=$(median floor) b=$(median batch)
size=$(stat -c %s photo.jpg)
awk -v o="$o" -v f="$f" -v g="$g" -v fl="$fl" -v b="$b" -v n="$batch" -v cores="$(nproc)" -v bytes="$size" \
  -v effects="$film / $fx / $border" -v work="$work" 'BEGIN {
  best = f < g ? f : g
  printf "Machine: %d cores (nproc); photo 4000 x 3000, %.1f MB; effects %s at hi; %s\n\n", cores, bytes / 1e6, effects, work
  printf "%-44s %10s\n", "contender", "median"
  printf "%-44s %8.0f ms\n", "orvelline develop (one photo)", o * 1000
  printf "%-44s %8.0f ms\n", "ffmpeg haldclut", f * 1000
  printf "%-44s %8.0f ms\n", "gmic map_clut", g * 1000
  printf "%-44s %8.0f ms\n", "djpeg | cjpeg -quality 90 (the floor)", fl * 1000
  printf "%-44s %8.0f ms (%.0f ms a photo)\n", "orvelline develop (" n " photos, one run)", b * 1000, b * 1000 / n
  printf "\n"
  printf "faster than the fastest lookup program:  %5.2f x   (goal: at least 3)\n", best / o
  printf "one photo against the floor:             %5.2f x   (goal: at most 2)\n", o / fl
  printf "a photo of the batch against the floor:  %5.2f x   (goal: at most 1.3)\n", b / n / fl
}'
