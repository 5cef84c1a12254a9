# The values that belong to one build: which roster, the application title,
# the office's phone number, and how hard the sealing makes each guess.
# Everything is checked here so a wrong value stops the configure step with
# a message instead of producing a program that misbehaves in the exam hall.

set(SCORE_QUERY_ROSTER "${CMAKE_SOURCE_DIR}/roster/sample-roster.csv"
    CACHE FILEPATH "Roster CSV exported from the office's spreadsheet")
set(SCORE_QUERY_APP_TITLE "笔试成绩查询"
    CACHE STRING "Application title: the caption of the not-found message box")
set(SCORE_QUERY_CONTACT_PHONE "0000-0000000"
    CACHE STRING "Issuing office's phone number, NNNN-NNNNNNN")
# One pass over 128 MiB: about the candidate's wait of three passes over 64 MiB
# (0.1 s), with twice the memory per guess, which is what holds back guessing
# on graphics cards. The deployment guide tabulates the other strengths.
set(SCORE_QUERY_KDF_OPSLIMIT 1 CACHE STRING "Argon2id passes per guess (at least 1; passes x MiB at least 128)")
set(SCORE_QUERY_KDF_MEMLIMIT_MIB 128 CACHE STRING "Argon2id memory per guess in MiB (64 to 4096)")
set(SCORE_QUERY_BUILD_SEED "" CACHE STRING
    "Seed for salts and nonces; same roster, values and seed give a byte-identical build (empty: random, kept in the build tree)")
option(SCORE_QUERY_ROSTER_STRICT "Treat roster form findings (names, ticket numbers) as errors" ON)

get_filename_component(SCORE_QUERY_ROSTER "${SCORE_QUERY_ROSTER}" ABSOLUTE)
if(NOT EXISTS "${SCORE_QUERY_ROSTER}" OR IS_DIRECTORY "${SCORE_QUERY_ROSTER}")
    message(FATAL_ERROR "SCORE_QUERY_ROSTER: no roster file at '${SCORE_QUERY_ROSTER}'. "
        "Pass the CSV export with -DSCORE_QUERY_ROSTER=/path/to/roster.csv")
endif()

if(SCORE_QUERY_APP_TITLE STREQUAL "")
    message(FATAL_ERROR "SCORE_QUERY_APP_TITLE must not be empty")
endif()
if(SCORE_QUERY_APP_TITLE MATCHES "[\"\\\\\n\r]")
    message(FATAL_ERROR "SCORE_QUERY_APP_TITLE must not contain quotes, backslashes or line breaks")
endif()

if(NOT SCORE_QUERY_CONTACT_PHONE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "SCORE_QUERY_CONTACT_PHONE is '${SCORE_QUERY_CONTACT_PHONE}': "
        "expected a four-digit area code, '-', and seven digits, e.g. 0551-1234567")
endif()

if(NOT SCORE_QUERY_KDF_OPSLIMIT MATCHES "^[0-9]+$" OR SCORE_QUERY_KDF_OPSLIMIT LESS 1
   OR SCORE_QUERY_KDF_OPSLIMIT GREATER 100)
    message(FATAL_ERROR "SCORE_QUERY_KDF_OPSLIMIT is '${SCORE_QUERY_KDF_OPSLIMIT}': "
        "a whole number from 1 to 100 is required")
endif()
if(NOT SCORE_QUERY_KDF_MEMLIMIT_MIB MATCHES "^[0-9]+$" OR SCORE_QUERY_KDF_MEMLIMIT_MIB LESS 64
   OR SCORE_QUERY_KDF_MEMLIMIT_MIB GREATER 4096)
    message(FATAL_ERROR "SCORE_QUERY_KDF_MEMLIMIT_MIB is '${SCORE_QUERY_KDF_MEMLIMIT_MIB}': "
        "a whole number of MiB from 64 to 4096 is required (every lookup needs this much memory)")
endif()
math(EXPR _sq_passed_mib "${SCORE_QUERY_KDF_OPSLIMIT} * ${SCORE_QUERY_KDF_MEMLIMIT_MIB}")
if(_sq_passed_mib LESS 128)
    message(FATAL_ERROR "SCORE_QUERY_KDF_OPSLIMIT x SCORE_QUERY_KDF_MEMLIMIT_MIB is ${_sq_passed_mib}: "
        "at least 128 is required (one pass over 128 MiB, or two over 64)")
endif()

if(SCORE_QUERY_BUILD_SEED STREQUAL "")
    set(_seed_file "${CMAKE_BINARY_DIR}/build-seed.txt")
    if(NOT EXISTS "${_seed_file}")
        if(EXISTS /dev/urandom)
            file(READ /dev/urandom _seed LIMIT 16 HEX)
        else()
            string(RANDOM LENGTH 32 ALPHABET 0123456789abcdef _seed)
        endif()
        file(WRITE "${_seed_file}" "${_seed}")
    endif()
    file(READ "${_seed_file}" SCORE_QUERY_EFFECTIVE_SEED)
    string(STRIP "${SCORE_QUERY_EFFECTIVE_SEED}" SCORE_QUERY_EFFECTIVE_SEED)
else()
    set(SCORE_QUERY_EFFECTIVE_SEED "${SCORE_QUERY_BUILD_SEED}")
endif()
if(NOT SCORE_QUERY_EFFECTIVE_SEED MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "SCORE_QUERY_BUILD_SEED may hold only letters, digits, '.', '_' and '-'")
endif()

# How this examination writes its scores, and the ID-card numbers ending in
# 000 that the office has checked against its records: a number cell keeps 15
# significant digits, so an ID that was once a number ends in 000, and the
# intake refuses such an ID unless it is listed here. Entries are never
# printed: build logs travel.
set(SCORE_QUERY_SCORE_DECIMALS 2 CACHE STRING "Most decimals a score has, 0 to 3")
set(SCORE_QUERY_SCORE_MAX 100 CACHE STRING "Full mark of the examination: no score is above it, 1 to 1000")
set(SCORE_QUERY_CONFIRMED_IDS "" CACHE STRING
    "ID-card numbers ending in 000 that the office has checked, separated by ';'")
if(NOT SCORE_QUERY_SCORE_DECIMALS MATCHES "^[0-3]$")
    message(FATAL_ERROR "SCORE_QUERY_SCORE_DECIMALS 是 '${SCORE_QUERY_SCORE_DECIMALS}'："
        "应为成绩最多的小数位数，0 到 3 的整数")
endif()
if(NOT SCORE_QUERY_SCORE_MAX MATCHES "^[1-9][0-9]*$" OR SCORE_QUERY_SCORE_MAX GREATER 1000)
    message(FATAL_ERROR "SCORE_QUERY_SCORE_MAX 是 '${SCORE_QUERY_SCORE_MAX}'："
        "应为本次考试的满分，1 到 1000 的整数")
endif()
string(REGEX REPLACE "(,|，|；|[ \t\r\n])+" ";" SCORE_QUERY_EFFECTIVE_CONFIRMED_IDS
    "${SCORE_QUERY_CONFIRMED_IDS}")
list(REMOVE_ITEM SCORE_QUERY_EFFECTIVE_CONFIRMED_IDS "")
set(_sq_n 0)
foreach(_sq_id IN LISTS SCORE_QUERY_EFFECTIVE_CONFIRMED_IDS)
    math(EXPR _sq_n "${_sq_n} + 1")
    if(NOT _sq_id MATCHES "^[0-9]+000$")
        string(LENGTH "${_sq_id}" _sq_length)
        message(FATAL_ERROR "SCORE_QUERY_CONFIRMED_IDS 的第 ${_sq_n} 个号码（${_sq_length} 个字符）"
            "不是末尾为 000 的 18 位身份证号：这里只列出核对过的、末尾为 000 的身份证号，"
            "多个号码用英文分号 ; 隔开，整个值放在英文双引号里")
    elseif(NOT _sq_id MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
        string(LENGTH "${_sq_id}" _sq_length)
        message(FATAL_ERROR "SCORE_QUERY_CONFIRMED_IDS 的第 ${_sq_n} 个号码有 ${_sq_length} 位，"
            "应为 18 位身份证号")
    endif()
endforeach()
