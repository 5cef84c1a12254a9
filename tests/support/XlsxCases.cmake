# sq_xlsx_cases(<target> <folder> [SEEDS | ROSTER <csv> [RECORDS <n>]]):
# <target> writes the sheet reader's test workbooks (with SEEDS: the fuzzer's
# seeds; with ROSTER: <csv> as offices keep it, and its true values; with
# RECORDS, of its first <n> records, or more by its rules) into <folder> by
# tests/support/make-xlsx.py, under SQ_OPENPYXL_PYTHON (cmake/OpenpyxlPython.cmake).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/OpenpyxlPython.cmake)

function(sq_xlsx_cases target folder)
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-xlsx.py")
    cmake_parse_arguments(PARSE_ARGV 2 arg "SEEDS" "ROSTER;RECORDS" "")
    set(args "${folder}")
    # Each writes all its files at once; one of them stands for the rest.
    set(stamp "${folder}/roster.xlsx")
    set(depends "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../tools/kit/office_workbooks.py")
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
