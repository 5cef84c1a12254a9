# score-query.exe as it ships, under Wine in Chinese on a virtual desktop,
# driven from outside by score-query-driver.exe: at 96 and 144 dpi on the
# build's roster, and once more on a fixture roster with a record marked
# 缺考 (the sample roster has none); and what the .exe carries of the roster.
#
# Each test runs in the caller's zh-session.sh session (./dev test makes one
# with a fresh prefix for the whole ctest run) or, under a bare ctest, in one
# of its own on a prefix kept in this tree.
set(_sq_w32 ${CMAKE_SOURCE_DIR}/tests/win32)
set(_sq_w32_bin ${CMAKE_BINARY_DIR}/tests/win32)
set(_sq_in_session ${_sq_w32}/env/in-session.sh ${CMAKE_BINARY_DIR}/wine-standalone)

add_subdirectory(${_sq_w32}/driver ${_sq_w32_bin}/driver)

# The roster CSV the Linux tree sealed: the driver reads the records there.
load_cache("${SCORE_QUERY_HOST_BUILD}" READ_WITH_PREFIX _sq_host_ SCORE_QUERY_ROSTER)
# UTF-8 facts for the driver: the title is Chinese, and Wine would mangle it
# on a command line.
function(sq_driver_facts file exe csv)
    file(GENERATE OUTPUT "${file}" CONTENT
        "exe=${exe}\nroster=${csv}\napp_title=${SCORE_QUERY_APP_TITLE}\ncontact_phone=${SCORE_QUERY_CONTACT_PHONE}\n")
endfunction()
sq_driver_facts(${_sq_w32_bin}/score-query.facts "$<TARGET_FILE:score-query>" "${_sq_host_SCORE_QUERY_ROSTER}")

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
            $<TARGET_FILE:score-query-driver> --facts ${_sq_w32_bin}/score-query.facts
            --shots ${_shots})
endforeach()

# The same program on a small fixture roster that holds a 缺考 record, an X
# and a pair entered twice; sealed by the Linux tree's rostergen with the
# fixture key derivation, compiled with the shipped program's own sources.
set(_sq_fixture_csv ${CMAKE_SOURCE_DIR}/tests/fixtures/small-roster.csv)
set(_sq_fixture_src ${_sq_w32_bin}/fixture-roster/SealedRosterData.cpp)
add_custom_command(OUTPUT ${_sq_fixture_src}
    COMMAND ${SCORE_QUERY_HOST_BUILD}/bin/rostergen seal --in ${_sq_fixture_csv}
        --out ${_sq_fixture_src} --function roster::builtInRoster --seed win32-fixture
        --test-fixture --allow-duplicate-pairs
    DEPENDS ${_sq_fixture_csv} ${SCORE_QUERY_HOST_BUILD}/bin/rostergen
    COMMENT "Sealing the fixture roster for score-query-fixture.exe"
    VERBATIM)
add_library(sq_roster_fixture_small STATIC ${_sq_fixture_src})
target_link_libraries(sq_roster_fixture_small PUBLIC sq_roster_core)
set(_sq_app ${CMAKE_SOURCE_DIR}/app/win32)
get_target_property(_sq_app_sources score-query SOURCES)
get_target_property(_sq_app_includes score-query INCLUDE_DIRECTORIES)
get_target_property(_sq_app_links score-query LINK_OPTIONS)
list(TRANSFORM _sq_app_sources PREPEND ${_sq_app}/ REGEX "^[^/]")
# Source properties belong to the folder that set them: the resource
# script's code page and dependencies are copied here.
foreach(_src IN LISTS _sq_app_sources)
    foreach(_prop COMPILE_OPTIONS OBJECT_DEPENDS)
        get_source_file_property(_value ${_src} DIRECTORY ${_sq_app} ${_prop})
        if(_value)
            set_source_files_properties(${_src} PROPERTIES ${_prop} "${_value}")
        endif()
    endforeach()
endforeach()
add_executable(score-query-fixture WIN32 ${_sq_app_sources})
target_include_directories(score-query-fixture PRIVATE ${_sq_app_includes})
target_link_libraries(score-query-fixture PRIVATE sq_app_win32 sq_roster_fixture_small)
target_link_options(score-query-fixture PRIVATE ${_sq_app_links})
sq_driver_facts(${_sq_w32_bin}/score-query-fixture.facts "$<TARGET_FILE:score-query-fixture>" "${_sq_fixture_csv}")
add_test(NAME test_win32_program_fixture
    COMMAND ${_sq_in_session} ${_sq_w32}/run-driver.sh 96
        $<TARGET_FILE:score-query-driver> --facts ${_sq_w32_bin}/score-query-fixture.facts)

# LogPixels is the session's: the driver tests take it in turn, alone.
set_tests_properties(test_win32_program_96dpi test_win32_program_144dpi test_win32_program_fixture
    PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)

# The same sealed column bytes as the Linux build, and no roster value in
# plain text, in the .exe.
add_executable(test_exe_sealing ${_sq_w32}/ExeSealing.cpp
    ${_sq_w32}/driver/RosterCsv.cpp ${_sq_w32}/driver/WindowTools.cpp)
target_include_directories(test_exe_sealing PRIVATE ${_sq_w32})
target_link_options(test_exe_sealing PRIVATE -municode)
target_link_libraries(test_exe_sealing PRIVATE sq_test_support sq_roster_core user32)
add_test(NAME test_exe_sealing
    COMMAND test_exe_sealing
        --exe $<TARGET_FILE:score-query>
        --sealed-source ${SCORE_QUERY_HOST_SEALED_SOURCE}
        --host-library ${SCORE_QUERY_HOST_BUILD}/libsq_roster_builtin.a
        --roster ${_sq_host_SCORE_QUERY_ROSTER})
set_tests_properties(test_exe_sealing PROPERTIES TIMEOUT 120)

# The session itself: locale, DPI, desktop, faces, the message box's 确定.
add_executable(test_wine_session ${_sq_w32}/env/SessionCheck.cpp ${_sq_w32}/driver/WindowTools.cpp)
target_include_directories(test_wine_session PRIVATE ${_sq_w32})
target_link_options(test_wine_session PRIVATE -municode)
target_link_libraries(test_wine_session PRIVATE user32 gdi32)
add_test(NAME test_wine_session COMMAND test_wine_session --dpi 96 --screen 1280x1024)
set_tests_properties(test_wine_session PROPERTIES TIMEOUT 60)

# For ./dev bench: one Argon2id of the cross-built core under Wine.
add_executable(bench_win32_argon2id ${_sq_w32}/BenchArgon2id.cpp)
target_link_libraries(bench_win32_argon2id PRIVATE sq_roster_core sq_roster_builtin)
