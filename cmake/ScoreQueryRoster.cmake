# score_query_add_roster(<target> CSV <file> FUNCTION <ns::name>
#                        [SEED <seed>] [OPSLIMIT <n>] [MEMLIMIT_MIB <n>] [STRICT <ON|OFF>]
#                        [SCORE_DECIMALS <n>] [SCORE_MAX <n>] [CONFIRMED_IDS <id>...]
#                        [TEST_FIXTURE] [ALLOW_DUPLICATE_PAIRS])
#
# Checks <file> with rostergen, seals it and compiles the sealed tables into a
# static library <target> that defines `const roster::SealedRoster &<ns::name>()`.
# The generated source lives in the build tree only. TEST_FIXTURE allows the
# weak key derivation that keeps test rosters fast; ALLOW_DUPLICATE_PAIRS (only
# with TEST_FIXTURE) lets a fixture hold the same pair twice. CONFIRMED_IDS
# reach rostergen in a file in the build tree, never on its command line,
# which a failing build prints.
function(score_query_add_roster target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_FIXTURE;ALLOW_DUPLICATE_PAIRS"
        "CSV;FUNCTION;SEED;OPSLIMIT;MEMLIMIT_MIB;STRICT;SCORE_DECIMALS;SCORE_MAX" "CONFIRMED_IDS")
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
    if(DEFINED arg_SCORE_DECIMALS)
        list(APPEND args --score-decimals ${arg_SCORE_DECIMALS})
    endif()
    if(DEFINED arg_SCORE_MAX)
        list(APPEND args --score-max ${arg_SCORE_MAX})
    endif()
    # Rewritten only when the list changes, so the roster is resealed then.
    set(confirmed "${CMAKE_CURRENT_BINARY_DIR}/${target}/confirmed-ids.txt")
    list(JOIN arg_CONFIRMED_IDS "\n" confirmed_text)
    file(CONFIGURE OUTPUT "${confirmed}" CONTENT "${confirmed_text}\n" @ONLY)
    list(APPEND args --confirm-file "${confirmed}")

    add_custom_command(OUTPUT "${out}"
        COMMAND rostergen ${args}
        DEPENDS rostergen "${csv}" "${confirmed}"
        COMMENT "Checking and sealing roster ${arg_CSV}"
        VERBATIM)
    add_library(${target} STATIC "${out}")
    target_link_libraries(${target} PUBLIC sq_roster_core)
    set_target_properties(${target} PROPERTIES SEALED_SOURCE "${out}" CONFIRMED_IDS_FILE "${confirmed}")
endfunction()
