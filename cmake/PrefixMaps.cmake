# The paths the compilers write into the programs (debug information,
# __FILE__), mapped to the same text in every checkout and build folder,
# whether the compiler is given them as they are or, by ccache with a base
# folder (./dev), relative to the build folder:
#   the sources, /path/to/sources/... or ../...   -> /score-query/...
#   the build folder itself (the compiler's)      -> /score-query/build
#   a file in it, /path/to/build/...               -> ... (as ccache gives
#                                                     it: relative to that)
# GCC uses the last map that matches, so the build folder's come after the
# sources', which may hold it. A debugger finds the sources of a stock
# program with gdb's "set substitute-path /score-query /path/to/checkout".
set(_sq_root /score-query)
file(RELATIVE_PATH _sq_sources_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
# With its separator on both sides ("../" is what CMake gives for a parent).
string(REGEX REPLACE "/$" "" _sq_sources_from_build "${_sq_sources_from_build}")
set(_sq_maps "${CMAKE_SOURCE_DIR}=${_sq_root}" "${CMAKE_BINARY_DIR}=${_sq_root}/build")
if(_sq_sources_from_build)
    list(APPEND _sq_maps "${_sq_sources_from_build}/=${_sq_root}/")
endif()
list(APPEND _sq_maps "${CMAKE_BINARY_DIR}/=")
foreach(_sq_map IN LISTS _sq_maps)
    add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-ffile-prefix-map=${_sq_map}>")
endforeach()
