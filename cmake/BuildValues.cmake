# The values that belong to one build: which roster, the release's version,
# the application title, the office's phone number, and how hard the sealing
# makes each guess.
# Everything is checked here so a wrong value stops the configure step with
# a message instead of producing a program that misbehaves in the exam hall.

set(SCORE_QUERY_ROSTER "${CMAKE_SOURCE_DIR}/roster/sample-roster.csv"
    CACHE FILEPATH "Roster CSV exported from the office's spreadsheet")
set(SCORE_QUERY_VERSION "" CACHE STRING
    "Release version N.N.N[+tag] (empty: the project's version and a digest of the roster file)")
set(SCORE_QUERY_APP_TITLE "笔试成绩查询"
    CACHE STRING "Application title: the caption of the not-found message box")
set(SCORE_QUERY_CONTACT_PHONE "0000-0000000"
    CACHE STRING "Issuing office's phone number: 0551-1234567, 010-12345678, 0551-1234567-8001 or 13912345678")
# One pass over 128 MiB: about the candidate's wait of three passes over 64 MiB
# (0.1 s), with twice the memory per guess, which is what holds back guessing
# on graphics cards. The deployment guide tabulates the other strengths.
set(SCORE_QUERY_KDF_OPSLIMIT 1 CACHE STRING "Argon2id passes per guess (at least 1; passes x MiB at least 128)")
set(SCORE_QUERY_KDF_MEMLIMIT_MIB 128 CACHE STRING "Argon2id memory per guess in MiB (64 to 4096)")
set(SCORE_QUERY_BUILD_SEED "" CACHE STRING
    "Seed for salts and nonces; same roster, values and seed give a byte-identical build (empty: random, kept in the build tree)")
option(SCORE_QUERY_ROSTER_STRICT "Treat roster form findings (names, ticket numbers) as errors" ON)

# The messages are for the office's staff, who read Chinese; each names the
# variable to correct.
get_filename_component(SCORE_QUERY_ROSTER "${SCORE_QUERY_ROSTER}" ABSOLUTE)
if(NOT EXISTS "${SCORE_QUERY_ROSTER}" OR IS_DIRECTORY "${SCORE_QUERY_ROSTER}")
    message(FATAL_ERROR " SCORE_QUERY_ROSTER（名单）：找不到名单文件「${SCORE_QUERY_ROSTER}」。\n"
        " 请把导出的 CSV 文件放到这里，或者在命令里写明它的位置，\n"
        " 例如 -DSCORE_QUERY_ROSTER=\"$PWD/名单.csv\"。")
endif()
# A changed roster configures again, so that a derived version follows it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SCORE_QUERY_ROSTER}")

# The version of this release, for the package names and metadata and for the
# Windows version resource: SCORE_QUERY_VERSION, its numeric parts _MAJOR,
# _MINOR, _PATCH, and _TAG (after '+', may be empty). Without a value from the
# office it is the project's version tagged with the first 8 hex digits of the
# roster file's SHA-256: reproducible, and the clerk can match it against the
# CSV with sha256sum. The effective values also go to the cache (INTERNAL) so
# that other trees and scripts can read them from CMakeCache.txt.
if(SCORE_QUERY_VERSION STREQUAL "")
    file(SHA256 "${SCORE_QUERY_ROSTER}" _sq_roster_sha256)
    string(SUBSTRING "${_sq_roster_sha256}" 0 8 _sq_roster_digest)
    set(_sq_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${_sq_roster_digest}")
else()
    set(_sq_version "${SCORE_QUERY_VERSION}")
endif()
# Debian's version syntax and the Windows resource's 16-bit parts both hold.
if(NOT _sq_version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+([0-9A-Za-z.]+))?$"
   OR CMAKE_MATCH_1 GREATER 65535 OR CMAKE_MATCH_2 GREATER 65535 OR CMAKE_MATCH_3 GREATER 65535)
    message(FATAL_ERROR " SCORE_QUERY_VERSION（版本号）「${SCORE_QUERY_VERSION}」的写法不对。\n"
        " 应为用 . 隔开的 3 个整数，每个不超过 65535，例如 1.0.1；\n"
        " 后面可以加 + 和字母、数字，例如 1.0.1+b2。\n"
        " 留空时，版本号是 ${PROJECT_VERSION}+名单文件的摘要。")
endif()
set(SCORE_QUERY_VERSION "${_sq_version}")
set(SCORE_QUERY_VERSION_MAJOR "${CMAKE_MATCH_1}" CACHE INTERNAL "")
set(SCORE_QUERY_VERSION_MINOR "${CMAKE_MATCH_2}" CACHE INTERNAL "")
set(SCORE_QUERY_VERSION_PATCH "${CMAKE_MATCH_3}" CACHE INTERNAL "")
set(SCORE_QUERY_VERSION_TAG "${CMAKE_MATCH_5}" CACHE INTERNAL "")
set(SCORE_QUERY_EFFECTIVE_VERSION "${_sq_version}" CACHE INTERNAL "The release's version, as packaged")

if(SCORE_QUERY_APP_TITLE STREQUAL "")
    message(FATAL_ERROR " SCORE_QUERY_APP_TITLE（标题）不能为空。\n"
        " 请写上查询不到时提示框顶上的文字，\n"
        " 例如 -DSCORE_QUERY_APP_TITLE=\"2024年霁县教师招聘笔试成绩查询\"。")
endif()
if(SCORE_QUERY_APP_TITLE MATCHES "[\"\\\\\n\r]")
    message(FATAL_ERROR " SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号 \"、反斜杠 \\ 或换行。\n"
        " 请删去它们，引号可以改用中文引号“”。")
endif()

# The design's number is 0551-1234567, but offices print other forms. What
# the program shows stays ASCII: full-width digits and dashes become ASCII,
# an extension written 转8001 becomes -8001.
set(_sq_phone "${SCORE_QUERY_CONTACT_PHONE}")
set(_sq_fullwidth_digits "０;１;２;３;４;５;６;７;８;９")
foreach(_d RANGE 9)
    list(GET _sq_fullwidth_digits ${_d} _fw)
    string(REPLACE "${_fw}" "${_d}" _sq_phone "${_sq_phone}")
endforeach()
string(REPLACE "－" "-" _sq_phone "${_sq_phone}")
string(REPLACE "转" "-" _sq_phone "${_sq_phone}")
if(NOT _sq_phone MATCHES "^0[0-9][0-9][0-9]?-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]?(-[0-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?)?$"
   AND NOT _sq_phone MATCHES "^1[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR " SCORE_QUERY_CONTACT_PHONE（咨询电话）「${SCORE_QUERY_CONTACT_PHONE}」的写法不对。\n"
        " 固定电话：区号（3 或 4 位，以 0 开头）、-、号码（7 或 8 位），\n"
        "   例如 0551-1234567、010-12345678；\n"
        " 有分机号时，用 - 接在后面，例如 0551-1234567-8001；\n"
        " 手机号码：11 位，例如 13912345678。\n"
        " 号码中不要有空格或括号。")
endif()
if(NOT _sq_phone STREQUAL SCORE_QUERY_CONTACT_PHONE)
    message(NOTICE "SCORE_QUERY_CONTACT_PHONE（咨询电话）：「${SCORE_QUERY_CONTACT_PHONE}」按「${_sq_phone}」写入程序。")
    set(SCORE_QUERY_CONTACT_PHONE "${_sq_phone}" CACHE STRING "Issuing office's phone number" FORCE)
endif()

if(NOT SCORE_QUERY_KDF_OPSLIMIT MATCHES "^[0-9]+$" OR SCORE_QUERY_KDF_OPSLIMIT LESS 1
   OR SCORE_QUERY_KDF_OPSLIMIT GREATER 100)
    message(FATAL_ERROR " SCORE_QUERY_KDF_OPSLIMIT（遍数）「${SCORE_QUERY_KDF_OPSLIMIT}」不对。\n"
        " 应为 1 到 100 的整数，默认 1。")
endif()
if(NOT SCORE_QUERY_KDF_MEMLIMIT_MIB MATCHES "^[0-9]+$" OR SCORE_QUERY_KDF_MEMLIMIT_MIB LESS 64
   OR SCORE_QUERY_KDF_MEMLIMIT_MIB GREATER 4096)
    message(FATAL_ERROR " SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）「${SCORE_QUERY_KDF_MEMLIMIT_MIB}」不对。\n"
        " 应为 64 到 4096 的整数，单位 MiB，默认 128（每次查询都要用这么多内存）。")
endif()
math(EXPR _sq_passed_mib "${SCORE_QUERY_KDF_OPSLIMIT} * ${SCORE_QUERY_KDF_MEMLIMIT_MIB}")
if(_sq_passed_mib LESS 128)
    message(FATAL_ERROR " SCORE_QUERY_KDF_OPSLIMIT（遍数）× SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）是 ${_sq_passed_mib}。\n"
        " 至少要 128，例如 1 遍 128 MiB，或 2 遍 64 MiB。")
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
    message(FATAL_ERROR " SCORE_QUERY_BUILD_SEED（种子）「${SCORE_QUERY_EFFECTIVE_SEED}」不对。\n"
        " 种子只能含字母、数字、.、_ 和 -，也可以留空。")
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
