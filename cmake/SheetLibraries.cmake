# zlib, minizip and expat, which the .xlsx reader (roster/sheet) is built on,
# as the imported targets SQ::zlib, SQ::minizip and SQ::expat: zlib inflates
# the zip's members (and checks their CRC), minizip reads the zip's
# directory and members, expat parses each part's XML as it is inflated.
# On Linux from Debian's packages through pkg-config; the Windows tree takes
# the cross-built static libraries of SheetLibrariesMinGW.cmake.
include_guard(GLOBAL)

if(WIN32)
    if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/SheetLibrariesMinGW.cmake")
        include("${CMAKE_CURRENT_LIST_DIR}/SheetLibrariesMinGW.cmake")
    endif()
    return()
endif()

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "找不到 pkg-config：请安装 Debian 软件包 pkg-config（./dev 会自动安装）")
endif()
# name pkg-config-module Debian-package
foreach(_sq_lib IN ITEMS "zlib;zlib;zlib1g-dev" "minizip;minizip;libminizip-dev" "expat;expat;libexpat1-dev")
    list(GET _sq_lib 0 _sq_name)
    list(GET _sq_lib 1 _sq_module)
    list(GET _sq_lib 2 _sq_package)
    pkg_check_modules(SQ_PC_${_sq_name} QUIET IMPORTED_TARGET GLOBAL ${_sq_module})
    if(NOT TARGET PkgConfig::SQ_PC_${_sq_name})
        message(FATAL_ERROR "找不到 ${_sq_module} 库：请安装 Debian 软件包 ${_sq_package}（./dev 会自动安装）")
    endif()
    add_library(SQ::${_sq_name} ALIAS PkgConfig::SQ_PC_${_sq_name})
endforeach()
