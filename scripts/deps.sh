#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when every
# package is present it only checks and returns. Arguments name more packages to have
# (scripts/fuzz.sh asks for clang's libFuzzer runtime this way).
set -euo pipefail

packages=(
  cmake ninja-build pkg-config ccache g++
  liblua5.3-dev libphysfs-dev rapidjson-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libvorbis-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libcurl4-openssl-dev libpng-dev libjpeg62-turbo-dev libwebp-dev libzip-dev
  libssl-dev libexiv2-dev libglib2.0-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-pipewire
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  librsvg2-bin sox libsox-fmt-base webp
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; }
