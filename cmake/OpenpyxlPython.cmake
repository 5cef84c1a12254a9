# SQ_OPENPYXL_PYTHON: a python3 that has Debian's openpyxl (one first on PATH
# may be another one, without it). It writes the office kit's practice
# workbooks (tools/kit/office_workbooks.py, which tools/kit/make-kit.sh finds
# through this cache entry) and the tests' workbooks (tests/support/XlsxCases.cmake).
include_guard(GLOBAL)

function(_sq_has_openpyxl result candidate)
    execute_process(COMMAND "${candidate}" -c "import openpyxl"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

find_program(SQ_OPENPYXL_PYTHON NAMES python3 VALIDATOR _sq_has_openpyxl
    DOC "python3 with openpyxl, which writes the kit's practice workbooks and the tests' workbooks")
if(NOT SQ_OPENPYXL_PYTHON)
    message(FATAL_ERROR "找不到装有 openpyxl 的 python3：请安装 Debian 软件包 python3-openpyxl（./dev 会自动安装）")
endif()
