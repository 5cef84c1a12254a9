# SQ::zlib, SQ::minizip and SQ::expat, the libraries that read the office's
# spreadsheet: Debian's packages through pkg-config (zlib1g-dev,
# libminizip-dev, libexpat1-dev), and in the Windows tree the static copies
# of SheetLibrariesMinGW.cmake.
include_guard(GLOBAL)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/SheetLibrariesMinGW.cmake)
    return()
endif()

find_package(PkgConfig REQUIRED)
foreach(_sq_lib zlib minizip expat)
    string(TOUPPER "SQ_SHEET_${_sq_lib}" _sq_var)
    pkg_check_modules(${_sq_var} REQUIRED IMPORTED_TARGET GLOBAL ${_sq_lib})
    add_library(SQ::${_sq_lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(SQ::${_sq_lib} INTERFACE PkgConfig::${_sq_var})
endforeach()
