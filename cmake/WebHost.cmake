# The web page's tree is configured with cmake/toolchains/Emscripten.cmake and
# SCORE_QUERY_HOST_BUILD, the Linux tree built first from the same sources.
# The page is the same for every release, so nothing of a roster comes from
# there: no sealed tables, title or phone number. Only the host tools (webpage
# puts the stock page together; rostergen, stamp and lookup-native make and
# check the tests' stamped pages) and the icon, which goes into the page.
#
# Adds SQ_HOST (the tree), SQ_HOST_ICON_PNG and the host tools' paths.
include_guard(GLOBAL)

set(SCORE_QUERY_HOST_BUILD "" CACHE PATH
    "Linux build tree whose host tools and icon the web page's tree uses")
if(NOT SCORE_QUERY_HOST_BUILD)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD is not set. The web page is put together by the "
        "host tools of a built Linux tree: build that first, then pass "
        "-DSCORE_QUERY_HOST_BUILD=/path/to/it (./dev build does both)")
endif()
get_filename_component(SQ_HOST "${SCORE_QUERY_HOST_BUILD}" ABSOLUTE)
if(NOT EXISTS "${SQ_HOST}/CMakeCache.txt")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: no CMake build tree at '${SQ_HOST}' "
        "(no CMakeCache.txt). Configure and build the Linux tree there first.")
endif()
load_cache("${SQ_HOST}" READ_WITH_PREFIX _sq_host_ CMAKE_HOME_DIRECTORY SCORE_QUERY_ICON_PNG)
# Another checkout's tools could write another page.
file(REAL_PATH "${_sq_host_CMAKE_HOME_DIRECTORY}" _sq_host_source)
file(REAL_PATH "${CMAKE_SOURCE_DIR}" _sq_our_source)
if(NOT _sq_host_source STREQUAL _sq_our_source)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${SQ_HOST}' was configured from the sources at "
        "'${_sq_host_CMAKE_HOME_DIRECTORY}', not from these ('${CMAKE_SOURCE_DIR}')")
endif()
if("${_sq_host_SCORE_QUERY_ICON_PNG}" STREQUAL "")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${SQ_HOST}' has no SCORE_QUERY_ICON_PNG: "
        "is it this project's Linux tree?")
endif()
set(SQ_HOST_ICON_PNG "${_sq_host_SCORE_QUERY_ICON_PNG}")

set(SQ_HOST_WEBPAGE "${SQ_HOST}/bin/webpage")
set(SQ_HOST_ROSTERGEN "${SQ_HOST}/bin/rostergen")
set(SQ_HOST_STAMP "${SQ_HOST}/bin/stamp")
set(SQ_HOST_LOOKUP_NATIVE "${SQ_HOST}/bin/lookup-native")

find_program(SQ_NODE NAMES node nodejs REQUIRED)
