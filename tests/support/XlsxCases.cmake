# sq_xlsx_cases(<target> <folder> [SEEDS | ROSTER <csv> [RECORDS <n>]]):
# <target> writes the sheet reader's test workbooks (with SEEDS: the fuzzer's
# seeds; with ROSTER: <csv> as offices keep it, and its true values; with
# RECORDS, of its first <n> records, or more by its rules) into <folder> by
# tests/support/make-xlsx.py, under a Python that has Debian's openpyxl (a
# python3 first on PATH may be another one, without it).
include_guard(GLOBAL)

function(_sq_has_openpyxl result candidate)
    execute_process(COMMAND "${candidate}" -c "import openpyxl"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

find_program(SQ_OPENPYXL_PYTHON NAMES python3 VALIDATOR _sq_has_openpyxl
    DOC "python3 with openpyxl, which writes the .xlsx test workbooks")
if(NOT SQ_OPENPYXL_PYTHON)
    message(FATAL_ERROR "找不到装有 openpyxl 的 python3：请安装 Debian 软件包 python3-openpyxl（./dev 会自动安装）")
endif()

function(sq_xlsx_cases target folder)
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-xlsx.py")
    cmake_parse_arguments(PARSE_ARGV 2 arg "SEEDS" "ROSTER;RECORDS" "")
    set(args "${folder}")
    # Each writes all its files at once; one of them stands for the rest.
    set(stamp "${folder}/roster.xlsx")
    set(depends "${script}")
    if(arg_SEEDS)
        set(args --seeds "${folder}")
    elseif(arg_ROSTER)
        set(args --roster "${arg_ROSTER}" "${folder}")
        if(DEFINED arg_RECORDS)
            set(args --roster "${arg_ROSTER}" --records ${arg_RECORDS} "${folder}")
        endif()
        set(stamp "${folder}/truth.csv")
        list(APPEND depends "${arg_ROSTER}")
    endif()
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${SQ_OPENPYXL_PYTHON}" "${script}" ${args}
        DEPENDS ${depends}
        COMMENT "make-xlsx.py ${args}"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${stamp}")
endfunction()
