# _sq_roster_args(<prefix> <target>): what score_query_add_roster
# and score_query_add_payload pass to rostergen alike: the strength, the
# fixture options and the intake options (in <prefix>_intake, which the proof
# must be given alike), with the confirmed IDs in a file in the build tree
# (<prefix>_confirmed).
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

# score_query_add_roster(<target> CSV <file> FUNCTION <ns::name>
#                        [SEED <seed>] [OPSLIMIT <n>] [MEMLIMIT_MIB <n>] [STRICT <ON|OFF>]
#                        [SCORE_DECIMALS <n>] [SCORE_MAX <n>] [CONFIRMED_IDS <id>...]
#                        [TEST_FIXTURE] [ALLOW_DUPLICATE_PAIRS])
#
# Checks <file> with rostergen, seals it and compiles the sealed tables into a
# static library <target> that defines `const roster::SealedRoster &<ns::name>()`.
# The generated source lives in the build tree only; the target's properties
# SEALED_SOURCE, CONFIRMED_IDS_FILE, INTAKE_ARGS (rostergen's intake options)
# and ROSTER_FUNCTION say what it was sealed from and how, for rosterverify. TEST_FIXTURE allows the
# weak key derivation that keeps test rosters fast; ALLOW_DUPLICATE_PAIRS (only
# with TEST_FIXTURE, which rostergen holds to) lets a fixture hold the same
# pair twice. CONFIRMED_IDS
# reach rostergen in a file in the build tree, never on its command line,
# which a failing build prints.
function(score_query_add_roster target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_FIXTURE;ALLOW_DUPLICATE_PAIRS"
        "CSV;FUNCTION;SEED;OPSLIMIT;MEMLIMIT_MIB;STRICT;SCORE_DECIMALS;SCORE_MAX" "CONFIRMED_IDS")
    if(NOT arg_CSV OR NOT arg_FUNCTION)
        message(FATAL_ERROR "score_query_add_roster(${target})：必须写明 CSV 和 FUNCTION")
    endif()
    get_filename_component(csv "${arg_CSV}" ABSOLUTE)
    if(NOT arg_SEED)
        set(arg_SEED "${target}")
    endif()

    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/SealedRosterData.cpp")
    _sq_roster_args(_sq ${target})
    add_custom_command(OUTPUT "${out}"
        COMMAND rostergen seal --in "${csv}" --out "${out}" --function "${arg_FUNCTION}"
            --seed "${arg_SEED}" ${_sq_args}
        DEPENDS rostergen "${csv}" "${_sq_confirmed}"
        COMMENT "检查并封存名单 ${arg_CSV}"
        VERBATIM)
    add_library(${target} STATIC "${out}")
    target_link_libraries(${target} PUBLIC sq_roster_core)
    set_target_properties(${target} PROPERTIES SEALED_SOURCE "${out}" CONFIRMED_IDS_FILE "${_sq_confirmed}"
        INTAKE_ARGS "${_sq_intake}" ROSTER_FUNCTION "${arg_FUNCTION}")
endfunction()

# score_query_add_payload(<target> CSV <file> TITLE <title> PHONE <phone> [SEED <seed>]
#                         [VERSION <version>] [OPSLIMIT <n>] [MEMLIMIT_MIB <n>]
#                         [STRICT <ON|OFF>] [SCORE_DECIMALS <n>] [SCORE_MAX <n>]
#                         [CONFIRMED_IDS <id>...] [TEST_FIXTURE] [ALLOW_DUPLICATE_PAIRS])
#
# Checks <file> with rostergen and seals it into a payload file
# <target>/roster.payload in the build tree, made by the custom target
# <target>, whose property PAYLOAD_FILE names the file. The other options
# are score_query_add_roster's; without VERSION the release version rule
# gives it.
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
        INTAKE_ARGS "${_sq_intake}")
endfunction()

# score_query_add_rosterverify(<target> ROSTER <roster-target>)
#
# The proof tool for one sealed roster: an executable <target> that looks up
# every record of a CSV in the tables of <roster-target> (made by
# score_query_add_roster). Without intake options on its command line it
# reads the file as that roster was sealed, so that `rosterverify 名单.csv`
# needs nothing more even when the build relaxed the check or confirmed IDs.
function(score_query_add_rosterverify target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROSTER" "")
    get_target_property(fn ${arg_ROSTER} ROSTER_FUNCTION)
    get_target_property(intake ${arg_ROSTER} INTAKE_ARGS)
    string(REGEX MATCH "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" qualified "${fn}")
    if(NOT qualified)
        message(FATAL_ERROR "score_query_add_rosterverify(${target})：「${fn}」不是 名字空间::函数名 的写法")
    endif()
    set(ns "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(sealed_with "")
    foreach(a IN LISTS intake)
        string(REPLACE "\\" "\\\\" a "${a}")
        string(REPLACE "\"" "\\\"" a "${a}")
        string(APPEND sealed_with "        \"${a}\",\n")
    endforeach()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}/ProvenRoster.cpp")
    file(CONFIGURE OUTPUT "${out}" CONTENT [=[
// Generated for @target@: the roster it proves and how that was sealed.
#include "tools/rosterverify/ProvenRoster.h"

namespace @ns@ {
const roster::SealedRoster &@name@();
}

namespace rosterverify {

const roster::SealedRoster &provenRoster()
{
    return @fn@();
}

QStringList sealedWith()
{
    static const char *const args[] = {
@sealed_with@    };
    QStringList list;
    for (const char *a : args)
        list << QString::fromUtf8(a);
    return list;
}

} // namespace rosterverify
]=] @ONLY)
    add_executable(${target} "${CMAKE_SOURCE_DIR}/tools/rosterverify/main.cpp"
        "${CMAKE_SOURCE_DIR}/tools/rosterverify/ProvenRoster.h" "${out}")
    target_link_libraries(${target} PRIVATE sq_rosterverify sq_tool_args ${arg_ROSTER})
endfunction()
