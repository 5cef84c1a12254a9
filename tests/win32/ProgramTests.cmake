# The stock score-query.exe stamped with fixture payloads (made by the Linux
# tree's rostergen, stamped in by its stamp tool: nothing compiles a roster),
# under Wine in Chinese on a virtual desktop, driven from outside by
# score-query-driver.exe: at 96 and 144 dpi on the sample roster, and once
# more on a fixture roster with a record marked 缺考 (the sample has none);
# what the stamped .exe carries of the roster; and the programs whose payload
# is missing or damaged.
#
# Each test runs in the caller's zh-session.sh session (./dev test makes one
# with a fresh prefix for the whole ctest run) or, under a bare ctest, in one
# of its own on a prefix kept in this tree.
set(_sq_w32 ${CMAKE_SOURCE_DIR}/tests/win32)
set(_sq_w32_bin ${CMAKE_BINARY_DIR}/tests/win32)
set(_sq_in_session ${_sq_w32}/env/in-session.sh ${CMAKE_BINARY_DIR}/wine-standalone)
set(_sq_host_bin ${SCORE_QUERY_HOST_BUILD}/bin)

add_subdirectory(${_sq_w32}/drive ${_sq_w32_bin}/drive)
add_subdirectory(${_sq_w32}/driver ${_sq_w32_bin}/driver)

# UTF-8 facts for the driver: the title is Chinese, and Wine would mangle it
# on a command line.
function(sq_driver_facts file exe csv title phone)
    file(GENERATE OUTPUT "${file}" CONTENT
        "exe=${exe}\nroster=${csv}\napp_title=${title}\ncontact_phone=${phone}\n")
endfunction()

# sq_stamped_exe(<name> CSV <csv> TITLE <title> PHONE <phone> [ALLOW_DUPLICATE_PAIRS])
# <name>.payload, <csv> sealed at the test strength with these texts (seed
# <name>), and <name>.exe, the stock program stamped with it, in
# tests/win32/; <name>.facts names them for the driver.
function(sq_stamped_exe name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ALLOW_DUPLICATE_PAIRS" "CSV;TITLE;PHONE" "")
    set(payload ${_sq_w32_bin}/${name}.payload)
    set(exe ${_sq_w32_bin}/${name}.exe)
    set(duplicates)
    if(arg_ALLOW_DUPLICATE_PAIRS)
        set(duplicates --allow-duplicate-pairs)
    endif()
    add_custom_command(OUTPUT ${payload}
        COMMAND ${_sq_host_bin}/rostergen payload --in ${arg_CSV} --out ${payload} --seed ${name}
            --title ${arg_TITLE} --phone ${arg_PHONE} --test-fixture ${duplicates}
        DEPENDS ${arg_CSV} ${_sq_host_bin}/rostergen
        COMMENT "Sealing ${arg_CSV} into ${name}.payload"
        VERBATIM)
    add_custom_command(OUTPUT ${exe}
        COMMAND ${_sq_host_bin}/stamp --program $<TARGET_FILE:score-query> --payload ${payload}
            --out ${exe}
        DEPENDS score-query ${payload} ${_sq_host_bin}/stamp
        COMMENT "Stamping ${name}.payload into ${name}.exe"
        VERBATIM)
    add_custom_target(sq_stamped_${name} ALL DEPENDS ${exe})
    sq_driver_facts(${_sq_w32_bin}/${name}.facts ${exe} ${arg_CSV} ${arg_TITLE} ${arg_PHONE})
endfunction()

# The sample with the default texts, as the README's pictures show them.
set(_sq_sample_csv ${CMAKE_SOURCE_DIR}/roster/sample-roster.csv)
sq_stamped_exe(sample CSV ${_sq_sample_csv} TITLE 笔试成绩查询 PHONE 0000-0000000)
# A small roster with a 缺考 record, an X and a pair entered twice, and texts
# of its own, so that the driver sees the payload's title and phone shown.
set(_sq_fixture_csv ${CMAKE_SOURCE_DIR}/tests/fixtures/small-roster.csv)
sq_stamped_exe(fixture CSV ${_sq_fixture_csv} TITLE 霁县笔试成绩查询（测试） PHONE 0551-1234567-8001
    ALLOW_DUPLICATE_PAIRS)

# The office's release for ./dev bench, a lookup at the build's strength: the
# release step's stamped .exe and the roster it was made from, as the Linux
# tree names them. Without a release there, the sample's.
load_cache("${SCORE_QUERY_HOST_BUILD}" READ_WITH_PREFIX _sq_host_
    SCORE_QUERY_RELEASE_DIR SCORE_QUERY_ROSTER SCORE_QUERY_APP_TITLE SCORE_QUERY_CONTACT_PHONE)
if(_sq_host_SCORE_QUERY_RELEASE_DIR)
    sq_driver_facts(${_sq_w32_bin}/score-query.facts ${_sq_host_SCORE_QUERY_RELEASE_DIR}/score-query.exe
        ${_sq_host_SCORE_QUERY_ROSTER} ${_sq_host_SCORE_QUERY_APP_TITLE}
        ${_sq_host_SCORE_QUERY_CONTACT_PHONE})
else()
    sq_driver_facts(${_sq_w32_bin}/score-query.facts ${_sq_w32_bin}/sample.exe ${_sq_sample_csv}
        笔试成绩查询 0000-0000000)
endif()

# The four pictures of the README, taken at 96 dpi (./dev shots copies them);
# those at 144 dpi go beside them, to look at.
set(SQ_WIN32_SCREENSHOTS ${CMAKE_BINARY_DIR}/screenshots)
file(MAKE_DIRECTORY ${SQ_WIN32_SCREENSHOTS} ${SQ_WIN32_SCREENSHOTS}/144dpi)
foreach(dpi 96 144)
    set(_shots ${SQ_WIN32_SCREENSHOTS})
    if(NOT dpi EQUAL 96)
        string(APPEND _shots /${dpi}dpi)
    endif()
    add_test(NAME test_win32_program_${dpi}dpi
        COMMAND ${_sq_in_session} ${_sq_w32}/run-driver.sh ${dpi}
            $<TARGET_FILE:score-query-driver> --facts ${_sq_w32_bin}/sample.facts
            --shots ${_shots})
endforeach()
add_test(NAME test_win32_program_fixture
    COMMAND ${_sq_in_session} ${_sq_w32}/run-driver.sh 96
        $<TARGET_FILE:score-query-driver> --facts ${_sq_w32_bin}/fixture.facts)

# LogPixels is the session's: the driver tests take it in turn, alone.
set_tests_properties(test_win32_program_96dpi test_win32_program_144dpi test_win32_program_fixture
    PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)

# The stock program with no payload, a cut one, a changed one and one of an
# unknown format version: each shows the one message and ends with status 1.
add_test(NAME test_win32_damaged_program
    COMMAND ${_sq_in_session} ${CMAKE_SOURCE_DIR}/tests/image/damaged.sh windows
        ${_sq_host_bin}/rostergen ${_sq_host_bin}/stamp $<TARGET_FILE:score-query> ${_sq_fixture_csv}
        $<TARGET_FILE:score-query-driver>)
set_tests_properties(test_win32_damaged_program PROPERTIES TIMEOUT 300)

# The payload file in the stamped .exe, and no roster value in plain text.
add_executable(test_exe_sealing ${_sq_w32}/ExeSealing.cpp
    ${_sq_w32}/driver/RosterCsv.cpp)
target_include_directories(test_exe_sealing PRIVATE ${_sq_w32})
target_link_options(test_exe_sealing PRIVATE -municode)
target_link_libraries(test_exe_sealing PRIVATE sq_test_support sq_win32_drive sq_roster_core sq_stamp_pe)
add_test(NAME test_exe_sealing
    COMMAND test_exe_sealing --exe ${_sq_w32_bin}/sample.exe --payload ${_sq_w32_bin}/sample.payload
        --roster ${_sq_sample_csv})
set_tests_properties(test_exe_sealing PROPERTIES TIMEOUT 120)

# The session itself: locale, DPI, desktop, faces, the message box's 确定.
add_executable(test_wine_session ${_sq_w32}/env/SessionCheck.cpp)
target_link_options(test_wine_session PRIVATE -municode)
target_link_libraries(test_wine_session PRIVATE sq_win32_drive)
add_test(NAME test_wine_session COMMAND test_wine_session --dpi 96 --screen 1280x1024)
set_tests_properties(test_wine_session PROPERTIES TIMEOUT 60)

# For ./dev bench: one Argon2id of the cross-built core under Wine, at the
# strength of the payload in the program that score-query.facts names.
add_executable(bench_win32_argon2id ${_sq_w32}/BenchArgon2id.cpp)
target_link_options(bench_win32_argon2id PRIVATE -municode)
target_link_libraries(bench_win32_argon2id PRIVATE sq_win32_drive sq_roster_core sq_stamp_pe)
target_compile_definitions(bench_win32_argon2id PRIVATE
    SQ_BENCH_FACTS=L"${_sq_w32_bin}/score-query.facts")
