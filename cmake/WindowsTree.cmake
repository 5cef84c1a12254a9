# The Windows tree (CMAKE_SYSTEM_NAME Windows, cmake/toolchains/MinGW64.cmake):
# the runtime core, the toolkit-free form, the Win32 front-end: the stock
# score-query.exe, with no roster in it, which the release step stamps; and
# the tests that run on Windows (under Wine here) or on what the tree built.
# From the Linux tree it takes the icon and the host tools only.

include(${CMAKE_CURRENT_LIST_DIR}/HostBuild.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)
# SQ::zlib, SQ::minizip and SQ::expat, once their cross-built copies are
# there; nothing of this tree links them yet.
include(${CMAKE_CURRENT_LIST_DIR}/SheetLibraries.cmake)

# Windows 7 SP1 is the oldest target: newer functions are looked up at run
# time (app/win32/Dpi.cpp), so their declarations stay out of reach.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX
    WIN32_LEAN_AND_MEAN)
# One .exe per program that needs no MinGW DLL (libstdc++, libgcc, winpthread).
add_link_options(-static)

enable_testing()

add_subdirectory(roster/core)
# The program's own payload, and the stampers (cross-built: they stay
# toolkit-free C++ that a Windows tool can use).
add_subdirectory(image)

add_subdirectory(app/form)
add_subdirectory(app/win32)

if(SCORE_QUERY_BUILD_TESTS)
    include(${CMAKE_SOURCE_DIR}/tests/win32/WindowsTree.cmake)
endif()
