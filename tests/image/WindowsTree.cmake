# The Windows tree's stamping tests: real stock .exe files stamped by the
# Linux tree's stamp tool, run under Wine, signed after stamping.
add_executable(payload-echo ${CMAKE_CURRENT_LIST_DIR}/PayloadEcho.cpp)
target_link_libraries(payload-echo PRIVATE sq_image_own)
# Stripped as the shipped program is: COFF symbols after the last section
# are data a stamp refuses.
target_link_options(payload-echo PRIVATE -s)
add_test(NAME test_stamp_pe
    COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/env/in-session.sh ${CMAKE_BINARY_DIR}/wine-standalone
        ${CMAKE_CURRENT_LIST_DIR}/stamp-pe.sh ${SCORE_QUERY_HOST_BUILD}/bin/stamp
        $<TARGET_FILE:payload-echo> $<TARGET_FILE:score-query>)
set_tests_properties(test_stamp_pe PROPERTIES TIMEOUT 120)
