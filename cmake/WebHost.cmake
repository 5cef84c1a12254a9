# The web page's tree is configured with cmake/toolchains/Emscripten.cmake and
# SCORE_QUERY_HOST_BUILD, the Linux tree built first from the same sources.
# That tree has already checked, sealed and proved the roster; this one only
# compiles the generated source it left, so the page carries the same bytes
# as the programs. Its build values are read from its cache, never set here.
#
# Publishes SQ_HOST_* (title, phone, memory per guess, the generated sources,
# the host tools) for app/web and tests/web.
include_guard(GLOBAL)

set(SCORE_QUERY_HOST_BUILD "" CACHE PATH "The Linux build tree whose sealed roster the page carries")
if(NOT SCORE_QUERY_HOST_BUILD)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD is not set: point it at the Linux build tree "
        "(./dev web does this)")
endif()
get_filename_component(SQ_HOST "${SCORE_QUERY_HOST_BUILD}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
if(NOT EXISTS "${SQ_HOST}/CMakeCache.txt")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: no CMake build tree at '${SQ_HOST}'; build it first")
endif()

# A change of the Linux tree's values reconfigures this tree.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SQ_HOST}/CMakeCache.txt")
load_cache("${SQ_HOST}" READ_WITH_PREFIX _sq_host_
    SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE SCORE_QUERY_KDF_MEMLIMIT_MIB
    SCORE_QUERY_ICON_PNG SCORE_QUERY_ROSTER CMAKE_PROJECT_VERSION CMAKE_HOME_DIRECTORY)
foreach(_v SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE SCORE_QUERY_KDF_MEMLIMIT_MIB
        SCORE_QUERY_ICON_PNG CMAKE_PROJECT_VERSION)
    if("${_sq_host_${_v}}" STREQUAL "")
        message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: '${SQ_HOST}' has no ${_v}; is it this project's Linux tree?")
    endif()
endforeach()
get_filename_component(_sq_host_src "${_sq_host_CMAKE_HOME_DIRECTORY}" REALPATH)
get_filename_component(_sq_our_src "${CMAKE_SOURCE_DIR}" REALPATH)
if(NOT _sq_host_src STREQUAL _sq_our_src)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: '${SQ_HOST}' was built from ${_sq_host_src}, "
        "not from these sources (${_sq_our_src})")
endif()

set(SQ_HOST_APP_TITLE "${_sq_host_SCORE_QUERY_APP_TITLE}")
set(SQ_HOST_CONTACT_PHONE "${_sq_host_SCORE_QUERY_CONTACT_PHONE}")
set(SQ_HOST_MEMLIMIT_MIB "${_sq_host_SCORE_QUERY_KDF_MEMLIMIT_MIB}")
set(SQ_HOST_ICON_PNG "${_sq_host_SCORE_QUERY_ICON_PNG}")
set(SQ_HOST_VERSION "${_sq_host_CMAKE_PROJECT_VERSION}")
set(SQ_HOST_ROSTER "${_sq_host_SCORE_QUERY_ROSTER}")
if(NOT SQ_HOST_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: '${SQ_HOST}' is version ${SQ_HOST_VERSION}, these sources ${PROJECT_VERSION}")
endif()

# What the Linux tree generated and built; the web tree depends on these files.
set(SQ_HOST_BUILTIN_SOURCE "${SQ_HOST}/sq_roster_builtin/SealedRosterData.cpp")
set(SQ_HOST_PROOF_STAMP "${SQ_HOST}/sq_roster_builtin/proof.stamp")
set(SQ_HOST_FIXTURE_SOURCE "${SQ_HOST}/tests/roster/sq_fixture_small/SealedRosterData.cpp")
set(SQ_HOST_WEBPAGE "${SQ_HOST}/bin/webpage")
set(SQ_HOST_ROSTERVERIFY "${SQ_HOST}/bin/rosterverify")
set(SQ_HOST_LOOKUP_NATIVE "${SQ_HOST}/bin/lookup-native")

find_program(SQ_NODE NAMES node nodejs REQUIRED)
