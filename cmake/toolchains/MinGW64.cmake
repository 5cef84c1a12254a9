# Cross build for 64-bit Windows with Debian's MinGW-w64 (packages: see
# tools/deps/packages.sh win32):
#
#   tools/deps/libsodium.sh mingw build-deps
#   for lib in zlib minizip expat; do tools/deps/sheet-libraries.sh $lib build-deps; done
#   cmake -S . -B build-mingw -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/MinGW64.cmake \
#       -DSCORE_QUERY_SODIUM_ROOT=build-deps/mingw
#
# That prefix holds all four static libraries (cmake/Sodium.cmake,
# cmake/SheetLibrariesMinGW.cmake). A relative SCORE_QUERY_SODIUM_ROOT is
# taken from the source tree. Libraries and headers are looked up only in the
# MinGW sysroot and in that prefix, never among the host's. Built programs run under wine when it is installed; for a
# private prefix and display, run ctest inside tests/win32/env/wine-session.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_sq_mingw x86_64-w64-mingw32)
# The -posix thread model: the -win32 one has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${_sq_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_sq_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_sq_mingw}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/CrossSodium.cmake)

set(CMAKE_FIND_ROOT_PATH /usr/${_sq_mingw})
if(SCORE_QUERY_SODIUM_ROOT)
    list(APPEND CMAKE_FIND_ROOT_PATH "${SCORE_QUERY_SODIUM_ROOT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

sq_target_pkgconfig("/usr/${_sq_mingw}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(SQ_WINE wine)
    if(SQ_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${SQ_WINE}")
    endif()
endif()
