# The release step: the office's roster (SCORE_QUERY_ROSTER) checked, sealed
# with the build values, stamped into copies of the stock programs, read back
# out of each copy and proven record by record (rostergen release), into
# ${SCORE_QUERY_RELEASE_DIR}; then the changelog and man page of the
# packages, which carry the release's version.
#
# The texts of the packages that carry the version (cmake/Packaging.cmake
# configures them from packaging/*.in).
set(SCORE_QUERY_VERSIONED_TEXTS "${CMAKE_BINARY_DIR}/packaging/changelog"
    "${CMAKE_BINARY_DIR}/packaging/score-query.1")

# The stock programs are built once and carry no roster: this tree's
# score-query, the Windows tree's score-query.exe and the web tree's
# score-query.html. The other two trees are built after this one, so the
# step is not part of the default build: `./dev build` runs
# `cmake --build build --target release` last. It runs every time it is
# asked (./dev removes the earlier release first), compiles nothing, and runs
# in the console pool so that its progress shows as it goes.

set(SCORE_QUERY_WIN32_TREE "${CMAKE_BINARY_DIR}/win32" CACHE PATH
    "The Windows tree whose stock score-query.exe the release stamps")
set(SCORE_QUERY_WEB_TREE "${CMAKE_BINARY_DIR}/web" CACHE PATH
    "The web tree whose stock score-query.html the release stamps")

# rostergen takes the stock programs from one folder: links to where the
# three trees build them. A program not built (yet) is skipped and said so.
set(_sq_stock "${CMAKE_BINARY_DIR}/stock")
file(MAKE_DIRECTORY "${_sq_stock}")
foreach(_sq_pair "score-query|${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/score-query"
                 "score-query.exe|${SCORE_QUERY_WIN32_TREE}/bin/score-query.exe"
                 "score-query.html|${SCORE_QUERY_WEB_TREE}/score-query.html")
    string(REPLACE "|" ";" _sq_pair "${_sq_pair}")
    list(GET _sq_pair 0 _sq_name)
    list(GET _sq_pair 1 _sq_file)
    get_filename_component(_sq_file "${_sq_file}" ABSOLUTE)
    file(CREATE_LINK "${_sq_file}" "${_sq_stock}/${_sq_name}" SYMBOLIC)
endforeach()

# The confirmed IDs reach rostergen in a file, never on its command line,
# which a failing build prints.
set(_sq_confirmed "${CMAKE_BINARY_DIR}/release-values/confirmed-ids.txt")
list(JOIN SCORE_QUERY_EFFECTIVE_CONFIRMED_IDS "\n" _sq_confirmed_text)
file(CONFIGURE OUTPUT "${_sq_confirmed}" CONTENT "${_sq_confirmed_text}\n" @ONLY)

# A ';' in the title would split it into two arguments.
string(REPLACE ";" "\\;" _sq_title "${SCORE_QUERY_APP_TITLE}")
set(_sq_release_args release
    --in "${SCORE_QUERY_ROSTER}"
    --programs "${_sq_stock}"
    --out "${SCORE_QUERY_RELEASE_DIR}"
    --version-file "${SCORE_QUERY_RELEASE_VERSION_FILE}"
    --seed "${SCORE_QUERY_EFFECTIVE_SEED}"
    --title "${_sq_title}"
    --phone "${SCORE_QUERY_CONTACT_PHONE}"
    --score-decimals "${SCORE_QUERY_SCORE_DECIMALS}"
    --score-max "${SCORE_QUERY_SCORE_MAX}"
    --confirm-file "${_sq_confirmed}")
if(NOT SCORE_QUERY_VERSION STREQUAL "")
    list(APPEND _sq_release_args --version "${SCORE_QUERY_VERSION}")
endif()
if(NOT SCORE_QUERY_ROSTER_STRICT)
    list(APPEND _sq_release_args --no-strict)
endif()
if(NOT SCORE_QUERY_ROSTER_SHEET STREQUAL "")
    list(APPEND _sq_release_args --sheet "${SCORE_QUERY_ROSTER_SHEET}")
endif()

# The packages' changelog and man page, gzip -9n as Debian wants them, with
# the version the release wrote.
set(_sq_text_steps)
set(_sq_texts_made)
foreach(_sq_text IN LISTS SCORE_QUERY_VERSIONED_TEXTS)
    list(APPEND _sq_text_steps
        COMMAND ${CMAKE_COMMAND} -DIN=${_sq_text}.in -DOUT=${_sq_text}
            -DVERSION_FILE=${SCORE_QUERY_RELEASE_VERSION_FILE}
            -P "${CMAKE_CURRENT_LIST_DIR}/ReleaseVersionText.cmake"
        COMMAND gzip -9nkf "${_sq_text}")
    list(APPEND _sq_texts_made "${_sq_text}" "${_sq_text}.gz")
endforeach()

# release: at the configured strength, what the office hands out.
# test-release: what ./dev test packages and checks. The sample roster is
# released at the tests' strength there (its names are made up, and the full
# strength costs minutes on a small machine for nothing the tests look at);
# any other roster at the configured strength, as `release` does, so that an
# office's list is never sealed weakly by a test run.
set(_sq_strength --opslimit "${SCORE_QUERY_KDF_OPSLIMIT}" --memlimit-mib "${SCORE_QUERY_KDF_MEMLIMIT_MIB}")
set(_sq_test_strength ${_sq_strength})
if(SCORE_QUERY_ROSTER STREQUAL "${CMAKE_SOURCE_DIR}/roster/sample-roster.csv")
    set(_sq_test_strength --test-fixture)
endif()
foreach(_sq_target_strength "release|_sq_strength" "test-release|_sq_test_strength")
    string(REPLACE "|" ";" _sq_target_strength "${_sq_target_strength}")
    list(GET _sq_target_strength 0 _sq_target)
    list(GET _sq_target_strength 1 _sq_strength_var)
    add_custom_target(${_sq_target}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${_sq_texts_made}
        COMMAND rostergen ${_sq_release_args} ${${_sq_strength_var}}
        ${_sq_text_steps}
        COMMENT "发布：检查并封存名单，写入各个程序，逐条核对"
        USES_TERMINAL
        VERBATIM)
    add_dependencies(${_sq_target} rostergen score-query)
endforeach()
