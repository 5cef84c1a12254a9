# What the Windows tree takes from the Linux build tree SCORE_QUERY_HOST_BUILD,
# so that both programs carry the same bytes and there is one set of build
# values: the sealed roster source rostergen generated, the icon icongen drew,
# the title and phone number from that tree's CMakeCache.txt, and the release's
# version that its build wrote once the roster was proven.
#
# Sets SCORE_QUERY_HOST_SEALED_SOURCE, SCORE_QUERY_HOST_PROOF_STAMP,
# SCORE_QUERY_HOST_ICON, SCORE_QUERY_APP_TITLE, SCORE_QUERY_CONTACT_PHONE and SCORE_QUERY_VERSION.
# The Linux tree has to be built first; ./dev build does both in turn.

set(SCORE_QUERY_HOST_BUILD "" CACHE PATH
    "Linux build tree whose sealed roster, icon and build values the Windows program takes")

if(NOT SCORE_QUERY_HOST_BUILD)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD is not set. The Windows program takes its sealed "
        "roster, icon and build values from a built Linux tree: build that first, then pass "
        "-DSCORE_QUERY_HOST_BUILD=/path/to/it (./dev build does both)")
endif()
get_filename_component(_host "${SCORE_QUERY_HOST_BUILD}" ABSOLUTE)
if(NOT EXISTS "${_host}/CMakeCache.txt")
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD: no CMake build tree at '${_host}' "
        "(no CMakeCache.txt). Configure and build the Linux tree there first.")
endif()

load_cache("${_host}" READ_WITH_PREFIX _host_
    CMAKE_HOME_DIRECTORY SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE SCORE_QUERY_ICON_ICO
    SCORE_QUERY_RELEASE_VERSION_FILE)

# Another checkout's tree could carry other texts and another form.
file(REAL_PATH "${_host_CMAKE_HOME_DIRECTORY}" _host_source)
file(REAL_PATH "${CMAKE_SOURCE_DIR}" _our_source)
if(NOT _host_source STREQUAL _our_source)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${_host}' was configured from the sources at "
        "'${_host_CMAKE_HOME_DIRECTORY}', not from these ('${CMAKE_SOURCE_DIR}')")
endif()
if(NOT _host_SCORE_QUERY_APP_TITLE OR NOT _host_SCORE_QUERY_CONTACT_PHONE)
    message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${_host}' holds no build values "
        "(SCORE_QUERY_APP_TITLE, SCORE_QUERY_CONTACT_PHONE): is it this project's Linux tree?")
endif()

# The Linux tree has checked the values already; the resource script and a
# C++ literal take them in quotes, so make sure again that nothing breaks out.
foreach(_v SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE)
    if(_host_${_v} MATCHES "[\"\\\\\n\r]")
        message(FATAL_ERROR "${_v} from '${_host}' holds a quote, backslash or line break")
    endif()
    set(${_v} "${_host_${_v}}")
endforeach()

set(SCORE_QUERY_HOST_SEALED_SOURCE "${_host}/sq_roster_builtin/SealedRosterData.cpp")
# Written by the Linux tree only once every record was looked up right.
set(SCORE_QUERY_HOST_PROOF_STAMP "${_host}/sq_roster_builtin/proof.stamp")
set(SCORE_QUERY_HOST_ICON "${_host_SCORE_QUERY_ICON_ICO}")
if(NOT SCORE_QUERY_HOST_ICON)
    set(SCORE_QUERY_HOST_ICON "${_host}/icon/score-query.ico")
endif()
# The release's version as the Linux packages carry it, written by that
# tree's build once its proof passed.
set(_release "${_host_SCORE_QUERY_RELEASE_VERSION_FILE}")
if(NOT _release)
    set(_release "${_host}/release-version.txt")
endif()
foreach(_f "${SCORE_QUERY_HOST_SEALED_SOURCE}" "${SCORE_QUERY_HOST_ICON}" "${_release}")
    if(NOT EXISTS "${_f}")
        message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${_host}' is configured but not built: "
            "'${_f}' is missing. Run: cmake --build ${_host}")
    endif()
endforeach()
file(STRINGS "${_release}" SCORE_QUERY_VERSION LIMIT_COUNT 1)
# The resource script and the page's file name take it as it stands.
if(NOT SCORE_QUERY_VERSION MATCHES "^[0-9A-Za-z.+]+$")
    message(FATAL_ERROR "「${_release}」中没有版本号：请重新构建 ${_host}")
endif()

# A new title, phone number or version in the Linux tree configures this tree again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_host}/CMakeCache.txt" "${_release}")

message(STATUS "Host build: ${_host} (version ${SCORE_QUERY_VERSION})")
