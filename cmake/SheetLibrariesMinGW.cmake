# SQ::zlib, SQ::minizip and SQ::expat for the Windows tree: the static
# libraries that tools/deps/sheet-libraries.sh cross-builds from Debian's
# source packages into the deps prefix beside libsodium, the prefix ./dev
# passes as SCORE_QUERY_SODIUM_ROOT. Without one they are looked for in the
# MinGW-w64 sysroot.
include_guard(GLOBAL)

# _sq_sheet_library(TARGET NAME INCLUDE HEADER LIBRARY): TARGET from
# INCLUDE/HEADER and lib/LIBRARY, which the deps script builds as NAME.
function(_sq_sheet_library target name include header library)
    set(hints "")
    if(SCORE_QUERY_SODIUM_ROOT)
        # The prefix as given, not under the toolchain's find root.
        set(hints HINTS "${SCORE_QUERY_SODIUM_ROOT}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    endif()
    string(TOUPPER "${name}" var)
    find_path(SQ_${var}_INCLUDE_DIR ${header} PATH_SUFFIXES ${include} ${hints})
    find_library(SQ_${var}_LIBRARY NAMES ${library} PATH_SUFFIXES lib ${hints})
    if(NOT SQ_${var}_INCLUDE_DIR OR NOT SQ_${var}_LIBRARY)
        if(SCORE_QUERY_SODIUM_ROOT)
            set(where "${SCORE_QUERY_SODIUM_ROOT}")
        else()
            set(where "MinGW-w64 的系统目录（没有设 SCORE_QUERY_SODIUM_ROOT）")
        endif()
        message(FATAL_ERROR "没有找到 Windows 版要用的静态库 ${name}（在 ${where} 里找 "
            "${include}/${header} 和 lib/${library}）。./dev build 会从 Debian 的源码包自动构建它；"
            "单独配置这个目录时，先运行 tools/deps/sheet-libraries.sh ${name} <缓存目录>，"
            "再用 -DSCORE_QUERY_SODIUM_ROOT=<缓存目录>/mingw 配置（libsodium 也在那里）。")
    endif()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${SQ_${var}_LIBRARY}")
    # As the Linux pkg-config files give them: <zlib.h>, <unzip.h>, <expat.h>.
    target_include_directories(${target} INTERFACE "${SQ_${var}_INCLUDE_DIR}")
endfunction()

_sq_sheet_library(SQ::zlib zlib include zlib.h libz.a)
_sq_sheet_library(SQ::minizip minizip include/minizip unzip.h libminizip.a)
_sq_sheet_library(SQ::expat expat include expat.h libexpat.a)

# unzip.h includes zlib.h; minizip calls into zlib.
target_link_libraries(SQ::minizip INTERFACE SQ::zlib)
# Otherwise expat.h declares the functions as DLL imports.
target_compile_definitions(SQ::expat INTERFACE XML_STATIC)
