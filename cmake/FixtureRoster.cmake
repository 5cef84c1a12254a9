# Fixture rosters for the tests, as payloads: the shipped programs carry no
# roster and find the office's in their own image; the tests read a small
# one from a file, or run a stock program with one stamped into it.
#
# score_query_add_fixture(<target> CSV <file> FUNCTION <ns::name> [SEED <seed>]
#                         [TITLE <text>] [PHONE <text>] [ALLOW_DUPLICATE_PAIRS]
#                         [STRICT <ON|OFF>] [SCORE_DECIMALS <n>] [SCORE_MAX <n>]
#                         [CONFIRMED_IDS <id>...])
#
# Checks and seals <file> at the test strength with rostergen payload into
# a payload file in the build tree, and makes a static library <target> that
# defines `const roster::SealedRoster &<ns::name>()`, read from that file
# once (tests/support/FixtureRoster.cpp). The target's properties
# PAYLOAD_FILE, TITLE, PHONE, CONFIRMED_IDS_FILE and INTAKE_ARGS (rostergen's
# intake options) say what it holds and how it was sealed. CONFIRMED_IDS reach
# rostergen in a file, never on its command line, which a failing build prints.
function(score_query_add_fixture target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ALLOW_DUPLICATE_PAIRS"
        "CSV;FUNCTION;SEED;TITLE;PHONE;STRICT;SCORE_DECIMALS;SCORE_MAX" "CONFIRMED_IDS")
    if(NOT arg_CSV OR NOT arg_FUNCTION MATCHES "^([A-Za-z_][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "score_query_add_fixture(${target})：必须写明 CSV 和 FUNCTION（名字空间::函数名）")
    endif()
    set(ns "${CMAKE_MATCH_1}")
    set(fn "${CMAKE_MATCH_2}")
    get_filename_component(csv "${arg_CSV}" ABSOLUTE)
    foreach(v SEED TITLE PHONE)
        if(NOT DEFINED arg_${v})
            set(arg_${v} "")
        endif()
    endforeach()
    if(arg_SEED STREQUAL "")
        set(arg_SEED "${target}")
    endif()
    if(arg_TITLE STREQUAL "")
        set(arg_TITLE "测试用的标题")
    endif()
    if(arg_PHONE STREQUAL "")
        set(arg_PHONE "0551-1234567")
    endif()

    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(out "${dir}/roster.payload")
    set(intake)
    if(DEFINED arg_STRICT AND NOT arg_STRICT)
        list(APPEND intake --no-strict)
    endif()
    if(DEFINED arg_SCORE_DECIMALS)
        list(APPEND intake --score-decimals ${arg_SCORE_DECIMALS})
    endif()
    if(DEFINED arg_SCORE_MAX)
        list(APPEND intake --score-max ${arg_SCORE_MAX})
    endif()
    # Rewritten only when the list changes, so the roster is resealed then.
    set(confirmed "${dir}/confirmed-ids.txt")
    list(JOIN arg_CONFIRMED_IDS "\n" confirmed_text)
    file(CONFIGURE OUTPUT "${confirmed}" CONTENT "${confirmed_text}\n" @ONLY)
    list(APPEND intake --confirm-file "${confirmed}")
    set(args payload --in "${csv}" --out "${out}" --seed "${arg_SEED}"
        --title "${arg_TITLE}" --phone "${arg_PHONE}" --test-fixture ${intake})
    if(arg_ALLOW_DUPLICATE_PAIRS)
        list(APPEND args --allow-duplicate-pairs)
    endif()
    add_custom_command(OUTPUT "${out}"
        COMMAND rostergen ${args}
        DEPENDS rostergen "${csv}" "${confirmed}"
        COMMENT "封存测试名单 ${arg_CSV}"
        VERBATIM)
    add_custom_target(${target}_payload DEPENDS "${out}")

    add_library(${target} STATIC "${CMAKE_SOURCE_DIR}/tests/support/FixtureRoster.cpp")
    target_link_libraries(${target} PUBLIC sq_roster_core)
    target_compile_definitions(${target} PRIVATE SQ_FIXTURE_NAMESPACE=${ns}
        SQ_FIXTURE_FUNCTION=${fn} SQ_FIXTURE_PAYLOAD="${out}")
    add_dependencies(${target} ${target}_payload)
    set_target_properties(${target} PROPERTIES PAYLOAD_FILE "${out}" TITLE "${arg_TITLE}"
        PHONE "${arg_PHONE}" CONFIRMED_IDS_FILE "${confirmed}" INTAKE_ARGS "${intake}")
endfunction()

# score_query_add_stamped(<target> PROGRAM <program target> FIXTURE <fixture target> OUT <file>)
#
# <file>: a copy of the stock program <program target> with the payload of
# <fixture target> stamped into it by the host tool stamp, as the release
# step stamps the office's; <target> builds it with the default build.
function(score_query_add_stamped target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;FIXTURE;OUT" "")
    get_target_property(payload ${arg_FIXTURE} PAYLOAD_FILE)
    add_custom_command(OUTPUT "${arg_OUT}"
        COMMAND stamp --program $<TARGET_FILE:${arg_PROGRAM}> --payload "${payload}" --out "${arg_OUT}"
        DEPENDS stamp ${arg_PROGRAM} "${payload}" ${arg_FIXTURE}_payload
        COMMENT "把测试名单写入 ${arg_OUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${arg_OUT}")
endfunction()
