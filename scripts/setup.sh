#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tsumugi needs.
# Run as root on Debian 12; packages already present are skipped, so a second run is quick.
set -euo pipefail

PACKAGES=(
    # tool chain
    build-essential cmake pkg-config git ninja-build ccache
    # command lines
    libcli11-dev
    # engine libraries
    libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libvorbis-dev libogg-dev libsndfile1-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    nlohmann-json3-dev
    # Japanese faces that stand in for the game's gothic and mincho fonts
    fontconfig fonts-ipafont-gothic fonts-ipafont-mincho
    # tests, fuzzers and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
    clang libclang-rt-14-dev
    xvfb xauth python3 python3-pil imagemagick
    # the window back-end's renderers and the desktop opener (help file, web page)
    libgl1-mesa-dri libegl-mesa0 xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#PACKAGES[@]} packages present"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: run as root (or install them yourself) and try again" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
