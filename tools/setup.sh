#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the client need, when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config g++ clang clang-format libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libopenal-dev libvorbis-dev
  nlohmann-json3-dev libboost-dev libssl-dev zlib1g-dev libzip-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "veldrun: installing missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "veldrun: need root or sudo to install packages" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
