# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread and
# std::mutex need them). Used for the plug-in DLL, our test host and the static image libraries.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DOMBREL_WINDOWS_DEPS=<prefix> ...
# OMBREL_WINDOWS_DEPS is where the cross-built libpng and libjpeg are installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMBREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${OMBREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${OMBREL_MINGW_TRIPLE}-windres)

# Try-compiles re-read this file in a fresh project: hand the deps prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OMBREL_WINDOWS_DEPS)

# Libraries and headers come from the mingw sysroot and our deps prefix only, never from the build
# machine's /usr. Packages may be found on the build machine too: Debian's JUCE CMake package is
# host-side (it runs its native juceaide) and works for any target.
set(CMAKE_FIND_ROOT_PATH /usr/${OMBREL_MINGW_TRIPLE})
if(OMBREL_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${OMBREL_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every DLL and program carries its C and C++ runtimes, so it needs only Windows' own DLLs.
set(OMBREL_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${OMBREL_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${OMBREL_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${OMBREL_MINGW_STATIC_RUNTIME}")

# Static libraries only (Debian's mingw zlib also ships an import library for its DLL).
set(ZLIB_USE_STATIC_LIBS ON)

# CTest runs the Windows programs through wine.
find_program(OMBREL_WINE wine)
if(OMBREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBREL_WINE})
endif()
