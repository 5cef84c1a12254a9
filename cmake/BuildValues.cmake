# The values that belong to one build: which roster, the release's version,
# the application title, the office's phone number, how hard the sealing
# makes each guess, and the score format and confirmed ID-card numbers the
# intake checks the roster with. A wrong value stops the configure step with
# a message instead of producing a program that misbehaves in the exam hall.
#
# The rules, defaults and messages are not written here: they are the C++
# library roster/values, which this file compiles into tools/buildvalues
# first and then asks. Here are only what CMake alone can do: the roster
# file's place, the random seed kept in the build tree, and the cache.

# The tool, compiled once per build tree and again only when its sources or
# the compiler change (a fresh tree pays about a second).
function(_sq_build_values_tool out)
    set(sources "${CMAKE_SOURCE_DIR}/tools/buildvalues/main.cpp"
        "${CMAKE_SOURCE_DIR}/roster/values/BuildValues.cpp")
    set(dir "${CMAKE_BINARY_DIR}/buildvalues")
    set(tool "${dir}/buildvalues")
    set(key "${CMAKE_CXX_COMPILER}")
    foreach(f IN LISTS sources ITEMS "${CMAKE_SOURCE_DIR}/roster/values/BuildValues.h")
        file(SHA256 "${f}" h)
        string(APPEND key " ${h}")
    endforeach()
    string(SHA256 key "${key}")
    if(EXISTS "${tool}" AND EXISTS "${dir}/key.txt")
        file(READ "${dir}/key.txt" old)
        if(old STREQUAL key)
            set(${out} "${tool}" PARENT_SCOPE)
            return()
        endif()
    endif()
    file(REMOVE "${tool}" "${dir}/key.txt")
    try_compile(ok "${dir}/try" SOURCES ${sources}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}"
        CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
        OUTPUT_VARIABLE log COPY_FILE "${tool}")
    if(NOT ok)
        message(FATAL_ERROR "无法编译检查构建参数的工具 tools/buildvalues：\n${log}")
    endif()
    file(WRITE "${dir}/key.txt" "${key}")
    set(${out} "${tool}" PARENT_SCOPE)
endfunction()

# Stops the configure step with the tool's messages, each line printed as it
# stands, unless it succeeded. (The tool's arguments are not passed through
# a function: that would drop empty values and split lists.)
function(_sq_build_values_stop rc problems)
    if(NOT rc EQUAL 0)
        string(STRIP "${problems}" problems)
        string(REPLACE "\n" "\n " problems " ${problems}")
        message(FATAL_ERROR "${problems}")
    endif()
endfunction()

_sq_build_values_tool(_sq_tool)
execute_process(COMMAND "${_sq_tool}" defaults "${CMAKE_BINARY_DIR}/buildvalues/defaults.cmake"
    RESULT_VARIABLE _sq_rc ERROR_VARIABLE _sq_problems)
_sq_build_values_stop("${_sq_rc}" "${_sq_problems}")
include("${CMAKE_BINARY_DIR}/buildvalues/defaults.cmake")

set(SCORE_QUERY_ROSTER "${CMAKE_SOURCE_DIR}/roster/sample-roster.csv"
    CACHE FILEPATH "The office's roster: its .xlsx workbook, or a CSV UTF-8 export")
set(SCORE_QUERY_ROSTER_SHEET "" CACHE STRING
    "The sheet of the .xlsx roster to read (empty: the first)")
set(SCORE_QUERY_VERSION "" CACHE STRING
    "Release version N.N.N[+tag] (empty: the project's version and a digest of the sealed tables)")
set(SCORE_QUERY_APP_TITLE "${SQ_DEFAULT_TITLE}"
    CACHE STRING "Application title: the caption of the not-found message box")
set(SCORE_QUERY_CONTACT_PHONE "${SQ_DEFAULT_PHONE}"
    CACHE STRING "Issuing office's phone number, e.g. 0551-1234567, 010-12345678, 0551-1234567-8001 or 13912345678")
set(SCORE_QUERY_KDF_OPSLIMIT "${SQ_DEFAULT_OPSLIMIT}" CACHE STRING "Argon2id passes per guess")
set(SCORE_QUERY_KDF_MEMLIMIT_MIB "${SQ_DEFAULT_MEMLIMIT_MIB}" CACHE STRING "Argon2id memory per guess in MiB")
set(SCORE_QUERY_BUILD_SEED "" CACHE STRING
    "Seed for salts and nonces; same roster, values and seed give a byte-identical build (empty: random, kept in the build tree)")
option(SCORE_QUERY_ROSTER_STRICT "Treat findings on the form of names as errors (OFF: warnings; tickets of another form than 11 digits stay errors)" ON)
set(SCORE_QUERY_SCORE_DECIMALS "${SQ_DEFAULT_SCORE_DECIMALS}" CACHE STRING "Most decimals a score has")
set(SCORE_QUERY_SCORE_MAX "${SQ_DEFAULT_SCORE_MAX}" CACHE STRING "Full mark of the examination: no score is above it")
# A number cell keeps 15 significant digits, so an ID that was once a number
# ends in 000, and the intake refuses such an ID unless it is listed here.
# Entries are never printed: build logs travel.
set(SCORE_QUERY_CONFIRMED_IDS "" CACHE STRING
    "ID-card numbers ending in 000 that the office has checked, separated by ';'")

# The messages are for the office's staff, who read Chinese; each names the
# variable to correct.
get_filename_component(SCORE_QUERY_ROSTER "${SCORE_QUERY_ROSTER}" ABSOLUTE)
if(IS_DIRECTORY "${SCORE_QUERY_ROSTER}")
    message(FATAL_ERROR " SCORE_QUERY_ROSTER（名单）：「${SCORE_QUERY_ROSTER}」是一个文件夹，不是名单文件。\n"
        " 请写出文件夹里名单文件的名字，\n"
        " 例如 -DSCORE_QUERY_ROSTER=\"${SCORE_QUERY_ROSTER}/名单.xlsx\"。")
elseif(NOT EXISTS "${SCORE_QUERY_ROSTER}")
    message(FATAL_ERROR " SCORE_QUERY_ROSTER（名单）：找不到名单文件「${SCORE_QUERY_ROSTER}」。\n"
        " 请把名单的 .xlsx 工作簿（或 CSV UTF-8 文件）放到这里，或者在命令里写明它的位置，\n"
        " 例如 -DSCORE_QUERY_ROSTER=\"$PWD/名单.xlsx\"。")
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

execute_process(COMMAND "${_sq_tool}" check "${CMAKE_BINARY_DIR}/buildvalues/values.cmake"
    --project-version "${PROJECT_VERSION}"
    --version "${SCORE_QUERY_VERSION}"
    --title "${SCORE_QUERY_APP_TITLE}"
    --phone "${SCORE_QUERY_CONTACT_PHONE}"
    --opslimit "${SCORE_QUERY_KDF_OPSLIMIT}"
    --memlimit-mib "${SCORE_QUERY_KDF_MEMLIMIT_MIB}"
    --seed "${SCORE_QUERY_EFFECTIVE_SEED}"
    --score-decimals "${SCORE_QUERY_SCORE_DECIMALS}"
    --score-max "${SCORE_QUERY_SCORE_MAX}"
    --confirmed-ids "${SCORE_QUERY_CONFIRMED_IDS}"
    RESULT_VARIABLE _sq_rc ERROR_VARIABLE _sq_problems)
_sq_build_values_stop("${_sq_rc}" "${_sq_problems}")
include("${CMAKE_BINARY_DIR}/buildvalues/values.cmake")

# The phone number as the program shows it; the cache keeps that form.
if(SQ_VALUE_PHONE_NOTE)
    message(NOTICE "${SQ_VALUE_PHONE_NOTE}")
    set(SCORE_QUERY_CONTACT_PHONE "${SQ_VALUE_PHONE}" CACHE STRING "Issuing office's phone number" FORCE)
endif()
set(SCORE_QUERY_EFFECTIVE_CONFIRMED_IDS "${SQ_VALUE_CONFIRMED_IDS}")

# The release's version is known only once the roster is sealed and proven:
# the office's, or the project's tagged from the sealed tables. The release
# step (cmake/Release.cmake) writes the stamped programs to
# ${SCORE_QUERY_RELEASE_DIR} and the version of the payload it proved to
# ${SCORE_QUERY_RELEASE_VERSION_FILE}; the packages and ./dev read it there.
set(SCORE_QUERY_RELEASE_DIR "${CMAKE_BINARY_DIR}/release" CACHE INTERNAL
    "What the release step writes: the stamped programs and their SHA256SUMS")
set(SCORE_QUERY_RELEASE_VERSION_FILE "${CMAKE_BINARY_DIR}/release-version.txt"
    CACHE INTERNAL "The release's version, written by the release step once the roster is proven")
