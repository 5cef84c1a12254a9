# Until the release step stamps copies of the stock programs: the stock page
# stamped with the payload the Linux tree SCORE_QUERY_HOST_BUILD sealed from
# its roster (sq_release_payload), as score-query-<version>.html, which
# ./dev package ships. The version is the one that tree's proof wrote.
load_cache("${SQ_HOST}" READ_WITH_PREFIX _sq_host_ SCORE_QUERY_RELEASE_VERSION_FILE)
set(_sq_release_file "${_sq_host_SCORE_QUERY_RELEASE_VERSION_FILE}")
set(_sq_release_payload "${SQ_HOST}/sq_release_payload/roster.payload")
foreach(_f "${_sq_release_file}" "${_sq_release_payload}")
    if(NOT EXISTS "${_f}")
        message(FATAL_ERROR "SCORE_QUERY_HOST_BUILD '${SQ_HOST}' is configured but not built: "
            "'${_f}' is missing. Run: cmake --build ${SQ_HOST}")
    endif()
endforeach()
file(STRINGS "${_sq_release_file}" _sq_version LIMIT_COUNT 1)
if(NOT _sq_version MATCHES "^[0-9A-Za-z.+]+$")
    message(FATAL_ERROR "「${_sq_release_file}」中没有版本号：请重新构建 ${SQ_HOST}")
endif()
# A new version names another page: configure again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_sq_release_file}")

set(SCORE_QUERY_RELEASE_PAGE "${CMAKE_BINARY_DIR}/score-query-${_sq_version}.html")
add_custom_command(OUTPUT "${SCORE_QUERY_RELEASE_PAGE}"
    COMMAND "${SQ_HOST_STAMP}" --program "${SCORE_QUERY_PAGE}" --payload "${_sq_release_payload}"
        --out "${SCORE_QUERY_RELEASE_PAGE}"
    DEPENDS "${SQ_HOST_STAMP}" sq_page "${SCORE_QUERY_PAGE}" "${_sq_release_payload}"
    COMMENT "Stamping the Linux tree's roster into the stock page: ${SCORE_QUERY_RELEASE_PAGE}"
    VERBATIM)
add_custom_target(sq_release_page ALL DEPENDS "${SCORE_QUERY_RELEASE_PAGE}")
