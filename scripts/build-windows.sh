#!/usr/bin/env bash
# Cross-builds TZ5 Ombrel as a 64-bit Windows VST 2 DLL ("TZ5 Ombrel.dll") with mingw-w64, builds our
# test host for Windows and runs the host checks against the DLL under wine, headless.
#   scripts/build-windows.sh [build dir]      (default build-windows)
# When the Linux build's host-check report (build/host-checks.txt) exists, the Windows report must
# equal it. libpng and libjpeg are cross-built once from Debian's source packages and kept in
# <build dir>/deps.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
OMBREL_WINDOWS=1 scripts/setup.sh

build=$(realpath -m "${1:-build-windows}")
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${OMBREL_JOBS:-$(nproc)}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ombrel-ccache}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
start=$SECONDS

# ---- Debian source packages through a private apt configuration (the system's is left alone) ----
apt_dir=$deps/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1" -o "Acquire::Retries=3")

private_apt_update()
{
    mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local list=$apt_dir/sources/ombrel.sources
    : > "$list"
    # The machine's own Debian archives (its mirror), as source archives.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$list"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)/deb-src \1/p' "$f" >> "$apt_dir/sources/ombrel.list"
    done
    if [ ! -s "$list" ] && [ ! -s "$apt_dir/sources/ombrel.list" ]; then
        echo "no Debian archive in the system's apt configuration (/etc/apt/sources.list, /etc/apt/sources.list.d):" >&2
        echo "add the archive this machine installs from, then run this script again" >&2
        exit 1
    fi
    # A source archive that cannot be read only narrows the choice; fetch_source tells what is missing.
    apt-get "${apt_opts[@]}" -qq update || echo "some source archives could not be read" >&2
}

# Unpacks the newest source version of a package that the mirror still serves into $deps/src/<pkg>
# (a security update may be listed before its files are published: fall back to the next one).
fetch_source()
{
    local pkg=$1 dest=$deps/src/$1
    local versions
    versions=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u)
    [ -n "$versions" ] || { echo "no source package $pkg" >&2; return 1; }
    # Newest first, by Debian's version order.
    local sorted=() v
    while read -r v; do
        local i=0
        while [ $i -lt ${#sorted[@]} ] && dpkg --compare-versions "${sorted[$i]}" gt "$v"; do i=$((i + 1)); done
        sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
    done <<< "$versions"
    for v in "${sorted[@]}"; do
        rm -rf "$dest" && mkdir -p "$dest"
        if (cd "$dest" && apt-get "${apt_opts[@]}" -qq source "$pkg=$v" > fetch.log 2>&1); then
            echo "$pkg $v"
            return 0
        fi
        echo "source $pkg $v not available, trying an older one" >&2
    done
    return 1
}

deps_build_type=Release
build_deps()
{
    rm -rf "$deps/src" "$prefix" "$deps/build"
    mkdir -p "$deps/src" "$deps/build"
    private_apt_update
    local png jpeg
    png=$(fetch_source libpng1.6)
    jpeg=$(fetch_source libjpeg-turbo)

    local common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=$deps_build_type
                  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" "${launcher[@]}")

    local png_src
    png_src=$(find "$deps/src/libpng1.6" -mindepth 1 -maxdepth 1 -type d | head -1)
    cmake -S "$png_src" -B "$deps/build/png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
          -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF > "$deps/build/png.log"
    cmake --build "$deps/build/png" -j"$jobs" --target install >> "$deps/build/png.log"

    local jpeg_src
    jpeg_src=$(find "$deps/src/libjpeg-turbo" -mindepth 1 -maxdepth 1 -type d | head -1)
    # Windows headers declare boolean as unsigned char, as the library's Windows configuration does.
    # C++ code that includes both (JUCE, inside a namespace of its own) needs the library's own
    # declaration too; repeating a typedef of the same type is legal in C++.
    local jconfig=$jpeg_src/win/jconfig.h.in
    grep -q '^#ifndef __RPCNDR_H__' "$jconfig" || { echo "unexpected $jconfig" >&2; return 1; }
    sed -i 's/^#ifndef __RPCNDR_H__.*/#if defined(__cplusplus) || !defined(__RPCNDR_H__)/' "$jconfig"
    cmake -S "$jpeg_src" -B "$deps/build/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
          -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF > "$deps/build/jpeg.log"
    cmake --build "$deps/build/jpeg" -j"$jobs" --target install >> "$deps/build/jpeg.log"
    # JUCE reads the library's internals (JPEG_INTERNALS).
    cp "$jpeg_src/jpegint.h" "$prefix/include/"

    printf '%s\n%s\n' "$png" "$jpeg" > "$prefix/sources.txt"
}

deps_ready() { [ -f "$prefix/sources.txt" ] && [ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; }
if ! deps_ready; then
    echo "== cross-building libpng and libjpeg from Debian's sources"
    deps_start=$SECONDS
    build_deps
    echo "== image libraries built in $((SECONDS - deps_start))s"
    deps_ready || { echo "the image libraries did not install into $prefix" >&2; exit 1; }
fi
echo "== image libraries: $(tr '\n' ' ' < "$prefix/sources.txt")"

# ---- the plug-in and the test host ----
# wine runs headless in a prefix of the build's own (CTest sets the same for the checks).
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DOMBREL_WINDOWS_DEPS="$prefix" -DOMBREL_WINEPREFIX="$WINEPREFIX" -DJUCE_DIR="$(ls -d /usr/lib/*/cmake/JUCE-* | sort -V | tail -1)" \
      "${launcher[@]}" > "$deps/configure.log" || { cat "$deps/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target TZ5Ombrel_VST ombrel-hostcheck

dll="$build/TZ5Ombrel_artefacts/RelWithDebInfo/VST/TZ5 Ombrel.dll"
echo "== $dll"
exports=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /\[/ { print $NF } t && !/\[/ { t = 0 }')
imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
[ "$exports" = VSTPluginMain ] || { echo "the DLL must export VSTPluginMain only" >&2; exit 1; }
# Only DLLs that come with Windows itself: the C and C++ runtimes and the image libraries are inside.
for d in $imports; do
    case "${d,,}" in
        kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|shlwapi.dll|ole32.dll|oleaut32.dll| \
        comdlg32.dll|comctl32.dll|imm32.dll|version.dll|winmm.dll|wininet.dll|ws2_32.dll|wsock32.dll| \
        dxgi.dll|d2d1.dll|dwrite.dll|d3d11.dll|dwmapi.dll|opengl32.dll|rpcrt4.dll|setupapi.dll|crypt32.dll| \
        iphlpapi.dll|uxtheme.dll|msvcrt.dll|api-ms-win-*) ;;
        *) echo "the DLL imports $d, which does not come with Windows" >&2; exit 1 ;;
    esac
done

# The entry's calls on the host's audio thread touch per-thread values of the entry's and the plug-in
# layer's: none of them emulated (the compiler's `thread_local` here, which allocates at a thread's
# first touch), only thread slots (plugin/ThreadValue.h).
emulated=$(x86_64-w64-mingw32-nm -A "$build/CMakeFiles/TZ5Ombrel_VST.dir/vst2shim/VstEntry.cpp.obj" "$build/libombrel_plugin.a" \
           | grep -v '__emutls_v\._ZSt1[15]__once_call' | grep '__emutls_v\.' || true)
if [ -n "$emulated" ]; then
    echo "per-thread values emulated in the entry or the plug-in layer:" >&2
    echo "$emulated" >&2
    exit 1
fi

build_done=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the wine prefix"
    timeout 300 wine wineboot --init > /dev/null 2>&1 || true
fi
status=0
(cd "$build" && ctest --output-on-failure -R host_checks) || status=$?
wineserver -k 2>/dev/null || true   # this prefix's server only
[ $status -eq 0 ] || exit $status

linux_report=$root/build/host-checks.txt
if [ -f "$linux_report" ]; then
    if diff -u "$linux_report" "$build/host-checks.txt"; then
        echo "== host checks: the Windows DLL answers as the Linux build does"
    else
        echo "== host checks: the Windows DLL answers differently from the Linux build (is build/ up to date?)" >&2
        exit 1
    fi
else
    echo "== no Linux report at $linux_report to compare with (run scripts/test or build the Linux tree first)"
fi
echo "== Windows: build $((build_done - start))s, wine checks $((SECONDS - build_done))s"
