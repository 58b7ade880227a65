#!/usr/bin/env bash
# Installs every Debian package that building, testing and running TZ5 Ombrel needs.
# Idempotent: packages already present are left alone.
#
# Everything is installed without its recommended packages: those pull in hundreds of desktop,
# sound, speech and font packages that neither the build, the tests nor the Standalone load. What
# they do need is named here.
set -euo pipefail

packages=(
    # The build: compilers, CMake with Ninja and the compiler cache.
    build-essential cmake ninja-build pkg-config ccache git
    # The framework (its CMake support and modules), the VST 2 declarations, and the libraries the
    # plug-in and the Standalone link.
    juce-modules-source fst-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
    # Tests and benchmarks.
    libgtest-dev libgmock-dev libbenchmark-dev
    # The sanitizer and fuzzer build.
    clang libclang-rt-14-dev
    # The editor's font, and a private X server for the editor and host tests and the headless run
    # (xauth is what xvfb-run needs beside the server; libxtst6 lets tests move the pointer).
    fonts-liberation xvfb xauth libxtst6
    # A real host for the check that records the plug-in in Ardour, headless (ardour7-lua).
    ardour
)
# OMBREL_WINDOWS=1: the Windows cross-build (scripts/build-windows.sh): mingw-w64, its zlib, wine to
# run the Windows test host headless, and what unpacks Debian source packages (libpng, libjpeg are
# built from them).
if [ "${OMBREL_WINDOWS:-0}" = 1 ]; then
    packages+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
               dpkg-dev xz-utils)
fi

missing_of()
{
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
