# Tests of the Windows tree. The programs run under Wine in a Chinese
# session (tests/win32/env/zh-session.sh): ./dev test runs this tree's ctest
# inside one with a fresh prefix; a bare ctest gets one of its own on a
# prefix kept in this tree (env/in-session.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/env/in-session.sh
    ${CMAKE_BINARY_DIR}/wine-standalone ${CMAKE_CROSSCOMPILING_EMULATOR})
include(${CMAKE_SOURCE_DIR}/tests/roster/SealedFormat.cmake)

# The shipped .exe as a file: imports, size, resources, packaging and signing.
add_test(NAME test_win32_exe
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/exe-check.sh $<TARGET_FILE:score-query>
        ${SCORE_QUERY_HOST_ICON} ${SCORE_QUERY_VERSION} ${SCORE_QUERY_APP_TITLE})
set_tests_properties(test_win32_exe PROPERTIES TIMEOUT 120)

# The program driven from outside, and what the .exe carries of the roster.
include(${CMAKE_CURRENT_LIST_DIR}/ProgramTests.cmake)
