# SQ::zlib, SQ::minizip and SQ::expat for the Windows tree: the static
# libraries that tools/deps/sheet-libraries.sh cross-builds from Debian's
# source packages into the deps prefix beside libsodium, the prefix ./dev
# passes as SCORE_QUERY_SODIUM_ROOT. Without one they are looked for in the
# MinGW-w64 sysroot.
include_guard(GLOBAL)

# _sq_sheet_library(TARGET NAME INCLUDE HEADER LIBRARY): TARGET from
# INCLUDE/HEADER and lib/LIBRARY, which the deps script builds as NAME; NAME
# goes to _sq_sheet_missing when either is not there.
set(_sq_sheet_missing "")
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
        list(APPEND _sq_sheet_missing "${name}（${include}/${header}、lib/${library}）")
        set(_sq_sheet_missing "${_sq_sheet_missing}" PARENT_SCOPE)
        return()
    endif()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${SQ_${var}_LIBRARY}")
    # As the Linux pkg-config files give them: <zlib.h>, <unzip.h>, <expat.h>.
    target_include_directories(${target} INTERFACE "${SQ_${var}_INCLUDE_DIR}")
endfunction()

_sq_sheet_library(SQ::zlib zlib include zlib.h libz.a)
_sq_sheet_library(SQ::minizip minizip include/minizip unzip.h libminizip.a)
_sq_sheet_library(SQ::expat expat include expat.h libexpat.a)
if(_sq_sheet_missing)
    if(SCORE_QUERY_SODIUM_ROOT)
        set(_sq_where "${SCORE_QUERY_SODIUM_ROOT}")
    else()
        set(_sq_where "MinGW-w64 的系统目录（没有设 SCORE_QUERY_SODIUM_ROOT）")
    endif()
    list(JOIN _sq_sheet_missing "；" _sq_missing_text)
    message(FATAL_ERROR "在 ${_sq_where} 里没有找到 Windows 版要用的静态库：${_sq_missing_text}。"
        "./dev build 会从 Debian 的源码包自动构建它们；单独配置这个目录时，先对每个缺少的库运行 "
        "tools/deps/sheet-libraries.sh 库名 缓存目录，再用 -DSCORE_QUERY_SODIUM_ROOT=缓存目录/mingw "
        "配置（libsodium 也在那里）。")
endif()

# unzip.h includes zlib.h; minizip calls into zlib.
target_link_libraries(SQ::minizip INTERFACE SQ::zlib)
# Otherwise expat.h declares the functions as DLL imports.
target_compile_definitions(SQ::expat INTERFACE XML_STATIC)
