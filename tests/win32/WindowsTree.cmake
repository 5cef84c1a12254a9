# Tests of the Windows tree. The programs run under Wine in a Chinese
# session (tests/win32/env/zh-session.sh): ./dev test runs this tree's ctest
# inside one with a fresh prefix; a bare ctest gets one of its own on a
# prefix kept in this tree (env/in-session.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/env/in-session.sh
    ${CMAKE_BINARY_DIR}/wine-standalone ${CMAKE_CROSSCOMPILING_EMULATOR})
include(${CMAKE_SOURCE_DIR}/tests/roster/SealedFormat.cmake)
sq_sealed_format_tests()

# The design as the tests know it, "tests/support/Design.h"; the folder's
# other helpers are Qt's and are not built here.
add_library(sq_test_support INTERFACE)
sq_module_headers(sq_test_support tests/support ${CMAKE_SOURCE_DIR}/tests/support)

# The stock .exe as a file: imports, size, resources, packaging and signing.
# Its version resource is the program's, whatever roster is stamped in later.
add_test(NAME test_win32_exe
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/exe-check.sh $<TARGET_FILE:score-query>
        ${SCORE_QUERY_HOST_ICON} ${PROJECT_VERSION} ${SCORE_QUERY_PRODUCT_NAME})
set_tests_properties(test_win32_exe PROPERTIES TIMEOUT 120)

# Both forms from inside their process, what the driver cannot see: fonts,
# and a DPI change laying everything out again.
add_executable(test_win32_fonts_dpi ${CMAKE_CURRENT_LIST_DIR}/TestFontsAndDpi.cpp)
target_link_libraries(test_win32_fonts_dpi PRIVATE sq_app_win32 sq_win32_resources
    sq_test_support comctl32)
target_link_options(test_win32_fonts_dpi PRIVATE -municode)
add_test(NAME test_win32_fonts_dpi COMMAND test_win32_fonts_dpi)
set_tests_properties(test_win32_fonts_dpi PROPERTIES TIMEOUT 60)

# The spreadsheet's libraries as cross-built, linked and run: a zip that
# Python writes, read from memory and parsed.
add_executable(zip-xml-check ${CMAKE_CURRENT_LIST_DIR}/ZipXmlCheck.cpp)
target_link_libraries(zip-xml-check PRIVATE SQ::zlib SQ::minizip SQ::expat)
add_test(NAME test_win32_sheet_libraries
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/zip-xml-check.py ${CMAKE_CROSSCOMPILING_EMULATOR}
        $<TARGET_FILE:zip-xml-check>)
set_tests_properties(test_win32_sheet_libraries PROPERTIES TIMEOUT 60)

# Configuring against a missing, unbuilt or foreign Linux tree stops clearly.
add_test(NAME test_win32_host_build
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/host-build.sh ${CMAKE_SOURCE_DIR} ${SCORE_QUERY_HOST_BUILD}
        ${SCORE_QUERY_SODIUM_ROOT})
set_tests_properties(test_win32_host_build PROPERTIES TIMEOUT 120)

# The program driven from outside, and what the .exe carries of the roster.
include(${CMAKE_CURRENT_LIST_DIR}/ProgramTests.cmake)

# rostergen.exe against the Linux tree's rostergen, on the same inputs: a
# release of the sample, findings, Chinese file and folder names.
add_test(NAME test_win32_rostergen
    COMMAND ${_sq_in_session} ${CMAKE_CURRENT_LIST_DIR}/rostergen.sh $<TARGET_FILE:rostergen>
        ${SCORE_QUERY_HOST_BUILD}/bin ${SCORE_QUERY_HOST_BUILD}/stock ${CMAKE_SOURCE_DIR}
        ${SCORE_QUERY_HOST_BUILD}/tests/office-xlsx)
set_tests_properties(test_win32_rostergen PROPERTIES TIMEOUT 300)

# tools/signing: the stock and stamped programs signed with certificates
# that openssl makes at test time, checked by the module and by
# osslsigncode; bad certificates, a changed byte, a second signature.
add_executable(test_win32_signing ${CMAKE_CURRENT_LIST_DIR}/TestSigning.cpp)
target_link_libraries(test_win32_signing PRIVATE sq_signing)
target_link_options(test_win32_signing PRIVATE -municode)
add_test(NAME test_win32_signing
    COMMAND ${_sq_in_session} ${CMAKE_CURRENT_LIST_DIR}/signing.sh $<TARGET_FILE:test_win32_signing>
        ${SCORE_QUERY_HOST_BUILD}/bin/stamp $<TARGET_FILE:score-query>
        ${CMAKE_BINARY_DIR}/tests/win32/fixture.exe ${CMAKE_BINARY_DIR}/tests/win32/fixture.facts
        $<TARGET_FILE:score-query-driver>)
set_tests_properties(test_win32_signing PROPERTIES TIMEOUT 300)

# The office's release window, from the unpacked kit.
include(${CMAKE_CURRENT_LIST_DIR}/MakerTests.cmake)

# Payloads stamped into the stock .exe files and found there under Wine.
include(${CMAKE_SOURCE_DIR}/tests/image/WindowsTree.cmake)
