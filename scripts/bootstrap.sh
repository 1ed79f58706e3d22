#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: when everything is present it only says so.
set -euo pipefail

packages=(
    # toolchain
    g++ make cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
    # libraries
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev
    libsdl2-dev libfreetype-dev libsodium-dev
    # Xlib for the display tests (finding windows, the window manager's close request,
    # the pointer on screen)
    libx11-dev libxfixes-dev
    # fonts the font generator renders from
    fonts-dejavu-core fonts-liberation xfonts-base
    # display, input and picture tools for the end-to-end tests
    xvfb xauth xdotool imagemagick
    # the services database that endpoint ports are looked up in
    netbase
    # gzip for the file-server tests and benchmarks
    gzip
    # the Debian package: dependencies from the binaries, its checks, and the
    # validators of the desktop entries, file type and software-centre data
    dpkg-dev fakeroot file lintian desktop-file-utils appstream shared-mime-info
    # systemd-analyze, which assesses the server unit's hardening offline
    systemd
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "bootstrap: all ${#packages[@]} packages present"
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
