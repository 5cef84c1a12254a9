# The Windows tree (CMAKE_SYSTEM_NAME Windows, cmake/toolchains/MinGW64.cmake):
# the runtime core, the toolkit-free form, the Win32 front-end: the stock
# score-query.exe, with no roster in it, which the release step stamps; the
# office's tool rostergen.exe, the same sources as the Linux rostergen; its
# release window 发布工具.exe (tools/maker) over the same release library; and
# the tests that run on Windows (under Wine here) or on what the tree built.
# From the Linux tree it takes the icon and, for the tests, the host tools.

include(${CMAKE_CURRENT_LIST_DIR}/HostBuild.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)
# SQ::zlib, SQ::minizip and SQ::expat from their cross-built copies, for
# rostergen.exe's .xlsx reader.
include(${CMAKE_CURRENT_LIST_DIR}/SheetLibraries.cmake)

# Windows 7 SP1 is the oldest target: newer functions are looked up at run
# time (app/win32/Dpi.cpp), so their declarations stay out of reach.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX
    WIN32_LEAN_AND_MEAN)
# One .exe per program that needs no MinGW DLL (libstdc++, libgcc, winpthread).
add_link_options(-static)

enable_testing()

add_subdirectory(roster/core)
add_subdirectory(app/form)
# The page's headers, for the page's stamp in rostergen.exe.
add_subdirectory(app/web)
# The program's own payload, and the stampers (cross-built: toolkit-free
# C++ that rostergen.exe uses as rostergen does).
add_subdirectory(image)

# The version resources and manifests of score-query.exe and 发布工具.exe
# want four numbers.
set(SCORE_QUERY_PROGRAM_VERSION "${PROJECT_VERSION}")
string(REPLACE "." ";" _parts "${PROJECT_VERSION}")
list(APPEND _parts 0 0 0)
list(SUBLIST _parts 0 4 _parts)
list(JOIN _parts "," SCORE_QUERY_VERSION_COMMAS)
list(JOIN _parts "." SCORE_QUERY_VERSION_DOTS)

add_subdirectory(app/win32)

# rostergen.exe: a console program, static like score-query.exe, with the
# part of libunistring that tools/deps/libunistring.sh builds, and the .xlsx
# reader on the cross-built zlib, minizip and expat.
include(${CMAKE_CURRENT_LIST_DIR}/Unistring.cmake)
add_subdirectory(roster/values)
add_subdirectory(roster/sheet)
add_subdirectory(roster/intake)
add_subdirectory(tools/common)
add_subdirectory(tools/release)
add_subdirectory(tools/rostergen)
# Authenticode signing of a stamped score-query.exe, on Windows' own crypto.
add_subdirectory(tools/signing)
# 发布工具.exe: the office's release window over the same release library.
add_subdirectory(tools/maker)

if(SCORE_QUERY_BUILD_TESTS)
    include(${CMAKE_SOURCE_DIR}/tests/win32/WindowsTree.cmake)
endif()
