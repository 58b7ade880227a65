#!/usr/bin/env bash
# Installs every Debian package that building, testing and running TZ5 Ombrel needs.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git python3
    juce-modules-source fst-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-liberation xvfb xauth libxtst6
)
# OMBREL_WINDOWS=1: the Windows cross-build (scripts/build-windows.sh): mingw-w64, its zlib, wine to
# run the Windows test host headless, and what unpacks Debian source packages (libpng, libjpeg are
# built from them). These come without their recommended packages: wine's recommends pull in hundreds
# of desktop, sound and font packages that a headless test host never loads.
lean=()
if [ "${OMBREL_WINDOWS:-0}" = 1 ]; then
    lean+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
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
mapfile -t missing_lean < <(missing_of "${lean[@]}")

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}"
    [ ${#missing_lean[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
fi
