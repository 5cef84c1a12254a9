# The office's release window (发布工具.exe) from the unpacked Windows office
# kit, driven from outside by maker-driver.exe as a clerk uses it, on
# workbooks that make-xlsx.py writes from the sample's first 16 records
# (small, so that the default strength stays quick on two cores). Skipped
# while this tree builds no 发布工具.exe. Its pictures are ./dev shots'
# (tests/win32/maker-shots.sh).
set(_sq_w32 ${CMAKE_SOURCE_DIR}/tests/win32)
set(_sq_w32_bin ${CMAKE_BINARY_DIR}/tests/win32)
add_subdirectory(${_sq_w32}/maker-driver ${_sq_w32_bin}/maker-driver)

include(${CMAKE_SOURCE_DIR}/tests/support/XlsxCases.cmake)
set(_sq_maker_cases ${_sq_w32_bin}/maker-xlsx)
sq_xlsx_cases(sq_maker_xlsx ${_sq_maker_cases} ROSTER ${CMAKE_SOURCE_DIR}/roster/sample-roster.csv
    RECORDS 16)
# The benchmark's list: 1300 candidates, the sample's 1277 and more by its rules.
sq_xlsx_cases(sq_maker_bench_xlsx ${_sq_w32_bin}/maker-bench-xlsx
    ROSTER ${CMAKE_SOURCE_DIR}/roster/sample-roster.csv RECORDS 1300)
add_custom_target(sq_maker_xlsx_made ALL)
add_dependencies(sq_maker_xlsx_made sq_maker_xlsx sq_maker_bench_xlsx)

set(_sq_in_session ${_sq_w32}/env/in-session.sh ${CMAKE_BINARY_DIR}/wine-standalone)
add_test(NAME test_win32_maker
    COMMAND ${_sq_in_session} ${_sq_w32}/maker.sh $<TARGET_FILE:maker-driver>
        $<TARGET_FILE:score-query-driver> ${SCORE_QUERY_HOST_BUILD} ${CMAKE_BINARY_DIR}/bin
        ${_sq_maker_cases} ${CMAKE_SOURCE_DIR})
set_tests_properties(test_win32_maker PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)

