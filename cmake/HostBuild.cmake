# What the Windows tree takes from the Linux build tree SCORE_QUERY_HOST_BUILD:
# the icon icongen drew, and the host tools (rostergen, stamp) its tests run.
# The stock .exe is the same for every roster, so nothing of a roster or of
# the build values comes from there: the release step stamps them in.
#
# Sets SCORE_QUERY_HOST_ICON; the host tools are ${SCORE_QUERY_HOST_BUILD}/bin.
# The Linux tree has to be built first; ./dev build does both in turn.

set(SCORE_QUERY_HOST_BUILD "" CACHE PATH
    "Linux build tree whose icon and host tools the Windows program's tree uses")

if(NOT SCORE_QUERY_HOST_BUILD)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD is not set. The Windows program takes its icon "
        "from a built Linux tree, and its tests that tree's host tools: build that first, then pass "
        "-DSCORE_QUERY_HOST_BUILD=/path/to/it (./dev build does both)")
endif()
get_filename_component(_host "${SCORE_QUERY_HOST_BUILD}" ABSOLUTE)
if(NOT EXISTS "${_host}/CMakeCache.txt")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: no CMake build tree at '${_host}' "
        "(no CMakeCache.txt). Configure and build the Linux tree there first.")
endif()

load_cache("${_host}" READ_WITH_PREFIX _host_ CMAKE_HOME_DIRECTORY SCORE_QUERY_ICON_ICO)

# Another checkout's tree could carry another icon and other tools.
file(REAL_PATH "${_host_CMAKE_HOME_DIRECTORY}" _host_source)
file(REAL_PATH "${CMAKE_SOURCE_DIR}" _our_source)
if(NOT _host_source STREQUAL _our_source)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${_host}' was configured from the sources at "
        "'${_host_CMAKE_HOME_DIRECTORY}', not from these ('${CMAKE_SOURCE_DIR}')")
endif()

set(SCORE_QUERY_HOST_ICON "${_host_SCORE_QUERY_ICON_ICO}")
if(NOT SCORE_QUERY_HOST_ICON)
    set(SCORE_QUERY_HOST_ICON "${_host}/icon/score-query.ico")
endif()
if(NOT EXISTS "${SCORE_QUERY_HOST_ICON}")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${_host}' is configured but not built: "
        "'${SCORE_QUERY_HOST_ICON}' is missing. Run: cmake --build ${_host}")
endif()

message(STATUS "Host build: ${_host}")
