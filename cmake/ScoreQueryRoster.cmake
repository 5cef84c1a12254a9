# The tests' rosters: payload files made at build time by rostergen, read by
# the tests or stamped into copies of the stock programs, as the release
# step stamps the office's.
#
# _sq_roster_args(<prefix> <target>): what score_query_add_payload passes
# to rostergen: the strength, the fixture options and the intake options (in
# <prefix>_intake, which a proof must be given alike), with the confirmed
# IDs in a file in the build tree (<prefix>_confirmed).
# Reads the caller's arg_ variables.
macro(_sq_roster_args prefix target)
    set(${prefix}_args)
    if(arg_TEST_FIXTURE)
        list(APPEND ${prefix}_args --test-fixture)
    else()
        if(NOT arg_OPSLIMIT OR NOT arg_MEMLIMIT_MIB)
            message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}(${target})：不是 TEST_FIXTURE 时必须写明 OPSLIMIT 和 MEMLIMIT_MIB")
        endif()
        list(APPEND ${prefix}_args --opslimit ${arg_OPSLIMIT} --memlimit-mib ${arg_MEMLIMIT_MIB})
    endif()
    # rostergen refuses it outside a test fixture.
    if(arg_ALLOW_DUPLICATE_PAIRS)
        list(APPEND ${prefix}_args --allow-duplicate-pairs)
    endif()
    set(${prefix}_intake)
    if(DEFINED arg_STRICT AND NOT arg_STRICT)
        list(APPEND ${prefix}_intake --no-strict)
    endif()
    if(DEFINED arg_SCORE_DECIMALS)
        list(APPEND ${prefix}_intake --score-decimals ${arg_SCORE_DECIMALS})
    endif()
    if(DEFINED arg_SCORE_MAX)
        list(APPEND ${prefix}_intake --score-max ${arg_SCORE_MAX})
    endif()
    # Rewritten only when the list changes, so the roster is resealed then.
    set(${prefix}_confirmed "${CMAKE_CURRENT_BINARY_DIR}/${target}/confirmed-ids.txt")
    list(JOIN arg_CONFIRMED_IDS "\n" _sq_confirmed_text)
    file(CONFIGURE OUTPUT "${${prefix}_confirmed}" CONTENT "${_sq_confirmed_text}\n" @ONLY)
    list(APPEND ${prefix}_intake --confirm-file "${${prefix}_confirmed}")
    list(APPEND ${prefix}_args ${${prefix}_intake})
endmacro()

# score_query_add_payload(<target> CSV <file> TITLE <title> PHONE <phone> [SEED <seed>]
#                         [VERSION <version>] [OPSLIMIT <n>] [MEMLIMIT_MIB <n>]
#                         [STRICT <ON|OFF>] [SCORE_DECIMALS <n>] [SCORE_MAX <n>]
#                         [CONFIRMED_IDS <id>...] [TEST_FIXTURE] [ALLOW_DUPLICATE_PAIRS])
#
# Checks <file> with rostergen and seals it into a payload file
# <target>/roster.payload in the build tree, made by the custom target
# <target>, whose property PAYLOAD_FILE names the file (TITLE and PHONE
# what it carries). The other options
# are rostergen's: OPSLIMIT and MEMLIMIT_MIB, or TEST_FIXTURE for the weakest
# strength (and then ALLOW_DUPLICATE_PAIRS); the intake options; and without
# VERSION the release version rule gives it.
function(score_query_add_payload target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_FIXTURE;ALLOW_DUPLICATE_PAIRS"
        "CSV;SEED;TITLE;PHONE;VERSION;OPSLIMIT;MEMLIMIT_MIB;STRICT;SCORE_DECIMALS;SCORE_MAX"
        "CONFIRMED_IDS")
    if(NOT arg_CSV OR NOT arg_TITLE OR NOT arg_PHONE)
        message(FATAL_ERROR "score_query_add_payload(${target})：必须写明 CSV、TITLE 和 PHONE")
    endif()
    get_filename_component(csv "${arg_CSV}" ABSOLUTE)
    if(NOT arg_SEED)
        set(arg_SEED "${target}")
    endif()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/roster.payload")
    _sq_roster_args(_sq ${target})
    if(arg_VERSION)
        list(APPEND _sq_args --version "${arg_VERSION}")
    endif()
    add_custom_command(OUTPUT "${out}"
        COMMAND rostergen payload --in "${csv}" --out "${out}" --seed "${arg_SEED}"
            --title "${arg_TITLE}" --phone "${arg_PHONE}" ${_sq_args}
        DEPENDS rostergen "${csv}" "${_sq_confirmed}"
        COMMENT "检查名单并封存为数据包 ${arg_CSV}"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${out}")
    set_target_properties(${target} PROPERTIES PAYLOAD_FILE "${out}" CONFIRMED_IDS_FILE "${_sq_confirmed}"
        INTAKE_ARGS "${_sq_intake}" TITLE "${arg_TITLE}" PHONE "${arg_PHONE}")
endfunction()

# score_query_add_fixture(<target> PAYLOAD <payload target> FUNCTION <ns::name>)
#
# A static library <target> that defines `const roster::SealedRoster
# &<ns::name>()`: the roster of the payload file that <payload target>
# (score_query_add_payload) makes, read once when first asked
# (tests/support/FixtureRoster.cpp). Tests may read files; the shipped
# programs find their payload in their own image.
function(score_query_add_fixture target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PAYLOAD;FUNCTION" "")
    if(NOT arg_FUNCTION MATCHES "^([A-Za-z_][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "score_query_add_fixture(${target})：FUNCTION 应写成 名字空间::函数名")
    endif()
    set(ns "${CMAKE_MATCH_1}")
    set(fn "${CMAKE_MATCH_2}")
    get_target_property(payload ${arg_PAYLOAD} PAYLOAD_FILE)
    add_library(${target} STATIC "${CMAKE_SOURCE_DIR}/tests/support/FixtureRoster.cpp")
    target_link_libraries(${target} PUBLIC sq_roster_core PRIVATE sq_test_support Qt6::Core)
    target_compile_definitions(${target} PRIVATE SQ_FIXTURE_NAMESPACE=${ns}
        SQ_FIXTURE_FUNCTION=${fn} SQ_FIXTURE_PAYLOAD="${payload}")
    add_dependencies(${target} ${arg_PAYLOAD})
endfunction()

# score_query_add_stamped(<target> PROGRAM <program target> PAYLOAD <payload target> OUT <file>)
#
# <file>: a copy of the stock program <program target> with the payload file
# of <payload target> stamped into it by the host tool stamp, as the release
# step stamps the office's; the default build makes it, and the property
# STAMPED_FILE of <target> names it.
function(score_query_add_stamped target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;PAYLOAD;OUT" "")
    get_target_property(payload ${arg_PAYLOAD} PAYLOAD_FILE)
    add_custom_command(OUTPUT "${arg_OUT}"
        COMMAND stamp --program $<TARGET_FILE:${arg_PROGRAM}> --payload "${payload}" --out "${arg_OUT}"
        DEPENDS stamp ${arg_PROGRAM} "${payload}" ${arg_PAYLOAD}
        COMMENT "把测试名单写入 ${arg_OUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${arg_OUT}")
    set_target_properties(${target} PROPERTIES STAMPED_FILE "${arg_OUT}")
endfunction()
