# Tests of the Windows tree. The programs run under Wine, the toolchain's
# emulator: run ctest inside tests/win32/env/wine-session.sh (./dev test does).
include(${CMAKE_SOURCE_DIR}/tests/roster/SealedFormat.cmake)

# The shipped .exe as a file: imports, size, resources, packaging and signing.
add_test(NAME test_win32_exe
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/exe-check.sh $<TARGET_FILE:score-query>
        ${SCORE_QUERY_HOST_ICON} ${SCORE_QUERY_VERSION} ${SCORE_QUERY_APP_TITLE})
set_tests_properties(test_win32_exe PROPERTIES TIMEOUT 120)
