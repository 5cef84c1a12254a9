# The sealed byte format against fixed bytes (KnownPayload.h), standard
# library and core only, so every compiler of the core runs the same checks:
# the Linux tree natively, the Windows tree under Wine, the web tree under
# node. Each tree includes this file once.
#
# sq_sealed_format_tests([SUFFIX <suffix>] [TEST_PREFIX <prefix>] [LINK_OPTIONS <option>...])
# adds the programs test_sealed_format<suffix> (the known answers) and
# test_payload_refusals<suffix> (what the reader refuses), run as the tests
# <prefix>sealed_format and <prefix>payload_refusals (prefix "test_").
add_library(sq_known_payload INTERFACE)
sq_module_headers(sq_known_payload tests/roster ${CMAKE_CURRENT_LIST_DIR})

set(_sq_sealed_format_dir ${CMAKE_CURRENT_LIST_DIR})
function(sq_sealed_format_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "SUFFIX;TEST_PREFIX" "LINK_OPTIONS")
    if(NOT arg_TEST_PREFIX)
        set(arg_TEST_PREFIX test_)
    endif()
    foreach(_test sealed_format payload_refusals)
        if(_test STREQUAL "sealed_format")
            set(_source TestSealedFormat.cpp)
        else()
            set(_source TestPayloadRefusals.cpp)
        endif()
        set(_target test_${_test}${arg_SUFFIX})
        add_executable(${_target} ${_sq_sealed_format_dir}/${_source})
        target_link_libraries(${_target} PRIVATE sq_roster_core sq_known_payload)
        if(arg_LINK_OPTIONS)
            target_link_options(${_target} PRIVATE ${arg_LINK_OPTIONS})
        endif()
        add_test(NAME ${arg_TEST_PREFIX}${_test} COMMAND ${_target})
    endforeach()
endfunction()
