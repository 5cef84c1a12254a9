# libsodium as the target sq_sodium: pkg-config first, then a plain search
# (SCORE_QUERY_SODIUM_ROOT points a cross build at its own static copy).
include_guard(GLOBAL)

set(SCORE_QUERY_SODIUM_ROOT "" CACHE PATH "Prefix of a libsodium build to use instead of the system's")
add_library(sq_sodium INTERFACE)

if(NOT SCORE_QUERY_SODIUM_ROOT)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(SODIUM QUIET IMPORTED_TARGET GLOBAL libsodium>=1.0.18)
    endif()
endif()
if(TARGET PkgConfig::SODIUM)
    target_link_libraries(sq_sodium INTERFACE PkgConfig::SODIUM)
else()
    set(_sq_hints "")
    if(SCORE_QUERY_SODIUM_ROOT)
        # The prefix as given: a cross toolchain's find root (Emscripten's
        # sysroot, say) would otherwise be put in front of it.
        set(_sq_hints HINTS "${SCORE_QUERY_SODIUM_ROOT}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    endif()
    find_path(SQ_SODIUM_INCLUDE_DIR sodium.h PATH_SUFFIXES include ${_sq_hints})
    find_library(SQ_SODIUM_LIBRARY NAMES libsodium.a sodium PATH_SUFFIXES lib ${_sq_hints})
    if(NOT SQ_SODIUM_INCLUDE_DIR OR NOT SQ_SODIUM_LIBRARY)
        message(FATAL_ERROR "找不到 libsodium：Linux 上请安装 Debian 软件包 libsodium-dev（./dev 会自动安装）；"
            "Windows 版和网页版由 ./dev build 用 tools/deps/libsodium.sh 从 Debian 的源码包构建，"
            "或用 -DSCORE_QUERY_SODIUM_ROOT=前缀 指明它在哪里")
    endif()
    target_include_directories(sq_sodium INTERFACE "${SQ_SODIUM_INCLUDE_DIR}")
    target_link_libraries(sq_sodium INTERFACE "${SQ_SODIUM_LIBRARY}")
    if(SQ_SODIUM_LIBRARY MATCHES "\\.a$")
        # Windows headers otherwise declare the functions as DLL imports.
        target_compile_definitions(sq_sodium INTERFACE SODIUM_STATIC=1)
    endif()
endif()
