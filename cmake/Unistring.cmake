# libunistring as the target sq_unistring: the intake asks it for Unicode's
# general categories (names may hold letters and marks, never digits,
# punctuation or symbols). Debian's libunistring-dev on the host; in the
# Windows tree the static copy tools/deps/libunistring.sh builds from
# Debian's source of the same version into the deps prefix beside the other
# cross-built libraries (SCORE_QUERY_SODIUM_ROOT, or SCORE_QUERY_UNISTRING_ROOT
# when given), so both tools judge every character alike.
include_guard(GLOBAL)

set(SCORE_QUERY_UNISTRING_ROOT "" CACHE PATH
    "Prefix of a libunistring build to use instead of the system's")
add_library(sq_unistring INTERFACE)

set(_sq_hints "")
if(SCORE_QUERY_UNISTRING_ROOT)
    set(_sq_hints HINTS "${SCORE_QUERY_UNISTRING_ROOT}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
elseif(WIN32 AND SCORE_QUERY_SODIUM_ROOT)
    # The deps prefix ./dev passes, where the other cross-built libraries are.
    set(_sq_hints HINTS "${SCORE_QUERY_SODIUM_ROOT}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
find_path(SQ_UNISTRING_INCLUDE_DIR unictype.h PATH_SUFFIXES include ${_sq_hints})
find_library(SQ_UNISTRING_LIBRARY NAMES libunistring.a unistring PATH_SUFFIXES lib ${_sq_hints})
if(NOT SQ_UNISTRING_INCLUDE_DIR OR NOT SQ_UNISTRING_LIBRARY)
    message(FATAL_ERROR "找不到 libunistring：Linux 上请安装 Debian 软件包 libunistring-dev（./dev 会自动安装）；"
        "Windows 版由 ./dev build 用 tools/deps/libunistring.sh 从 Debian 的源码包构建，"
        "或用 -DSCORE_QUERY_UNISTRING_ROOT=前缀 指明它在哪里")
endif()
target_include_directories(sq_unistring INTERFACE "${SQ_UNISTRING_INCLUDE_DIR}")
target_link_libraries(sq_unistring INTERFACE "${SQ_UNISTRING_LIBRARY}")
