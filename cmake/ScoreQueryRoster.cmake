# score_query_add_roster(<target> CSV <file> FUNCTION <ns::name>
#                        [SEED <seed>] [OPSLIMIT <n>] [MEMLIMIT_MIB <n>] [STRICT <ON|OFF>]
#                        [TEST_FIXTURE] [ALLOW_DUPLICATE_PAIRS])
#
# Checks <file> with rostergen, seals it and compiles the sealed tables into a
# static library <target> that defines `const roster::SealedRoster &<ns::name>()`.
# The generated source lives in the build tree only. TEST_FIXTURE allows the
# weak key derivation that keeps test rosters fast; ALLOW_DUPLICATE_PAIRS (only
# with TEST_FIXTURE) lets a fixture hold the same pair twice.
function(score_query_add_roster target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_FIXTURE;ALLOW_DUPLICATE_PAIRS"
        "CSV;FUNCTION;SEED;OPSLIMIT;MEMLIMIT_MIB;STRICT" "")
    if(NOT arg_CSV OR NOT arg_FUNCTION)
        message(FATAL_ERROR "score_query_add_roster(${target}): CSV and FUNCTION are required")
    endif()
    get_filename_component(csv "${arg_CSV}" ABSOLUTE)
    if(NOT arg_SEED)
        set(arg_SEED "${target}")
    endif()

    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/SealedRosterData.cpp")
    set(args seal --in "${csv}" --out "${out}" --function "${arg_FUNCTION}" --seed "${arg_SEED}")
    if(arg_TEST_FIXTURE)
        list(APPEND args --test-fixture)
        if(arg_ALLOW_DUPLICATE_PAIRS)
            list(APPEND args --allow-duplicate-pairs)
        endif()
    else()
        if(arg_ALLOW_DUPLICATE_PAIRS)
            message(FATAL_ERROR "score_query_add_roster(${target}): ALLOW_DUPLICATE_PAIRS needs TEST_FIXTURE")
        endif()
        if(NOT arg_OPSLIMIT OR NOT arg_MEMLIMIT_MIB)
            message(FATAL_ERROR "score_query_add_roster(${target}): OPSLIMIT and MEMLIMIT_MIB are required")
        endif()
        list(APPEND args --opslimit ${arg_OPSLIMIT} --memlimit-mib ${arg_MEMLIMIT_MIB})
    endif()
    if(DEFINED arg_STRICT AND NOT arg_STRICT)
        list(APPEND args --no-strict)
    endif()

    add_custom_command(OUTPUT "${out}"
        COMMAND rostergen ${args}
        DEPENDS rostergen "${csv}"
        COMMENT "Checking and sealing roster ${arg_CSV}"
        VERBATIM)
    add_library(${target} STATIC "${out}")
    target_link_libraries(${target} PUBLIC sq_roster_core)
    set_target_properties(${target} PROPERTIES SEALED_SOURCE "${out}")
endfunction()
