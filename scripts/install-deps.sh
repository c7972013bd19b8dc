#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the play command need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  cmake g++ make pkg-config git python3 ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgles-dev libegl-dev libgl1-mesa-dri
  fonts-droid-fallback fonts-dejavu-core
  libcurl4-openssl-dev libtinyxml2-dev libbox2d-dev libssl-dev zlib1g-dev
  nlohmann-json3-dev libpng-dev
  clang libclang-rt-14-dev
)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PKGS[@]}" >/dev/null
echo "install-deps: done"
