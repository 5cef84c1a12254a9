# The web page's tree is configured with cmake/toolchains/Emscripten.cmake and
# SCORE_QUERY_HOST_BUILD, the Linux tree built first from the same sources,
# as the Windows tree is (cmake/HostBuild.cmake: the sealed source, title,
# phone number and version). That tree has already checked, sealed and
# proved the roster; this one only compiles the generated source it left, so
# the page carries the same bytes as the programs.
#
# Adds SQ_HOST (the tree), SQ_HOST_MEMLIMIT_MIB, SQ_HOST_ICON_PNG,
# SQ_HOST_ROSTER, and the paths of the proof stamp, the fixture roster's
# generated source and the host tools the page's build and tests run.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/HostBuild.cmake)

get_filename_component(SQ_HOST "${SCORE_QUERY_HOST_BUILD}" ABSOLUTE)
load_cache("${SQ_HOST}" READ_WITH_PREFIX _sq_host_
    SCORE_QUERY_KDF_MEMLIMIT_MIB SCORE_QUERY_ICON_PNG SCORE_QUERY_ROSTER)
foreach(_v SCORE_QUERY_KDF_MEMLIMIT_MIB SCORE_QUERY_ICON_PNG SCORE_QUERY_ROSTER)
    if("${_sq_host_${_v}}" STREQUAL "")
        message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${SQ_HOST}' has no ${_v}: is it this project's Linux tree?")
    endif()
endforeach()
set(SQ_HOST_MEMLIMIT_MIB "${_sq_host_SCORE_QUERY_KDF_MEMLIMIT_MIB}")
set(SQ_HOST_ICON_PNG "${_sq_host_SCORE_QUERY_ICON_PNG}")
set(SQ_HOST_ROSTER "${_sq_host_SCORE_QUERY_ROSTER}")

# What the Linux tree generated and built; the page's steps depend on them.
set(SQ_HOST_PROOF_STAMP "${SCORE_QUERY_HOST_PROOF_STAMP}")
set(SQ_HOST_FIXTURE_SOURCE "${SQ_HOST}/tests/roster/sq_fixture_small/SealedRosterData.cpp")
set(SQ_HOST_WEBPAGE "${SQ_HOST}/bin/webpage")
set(SQ_HOST_ROSTERVERIFY "${SQ_HOST}/bin/rosterverify")
set(SQ_HOST_LOOKUP_NATIVE "${SQ_HOST}/bin/lookup-native")

find_program(SQ_NODE NAMES node nodejs REQUIRED)
