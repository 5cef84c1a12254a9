# SQ_OPENPYXL_PYTHON: a python3 that has Debian's openpyxl and markdown-it (one
# first on PATH may be another one, without them). It writes the office kit's
# guide page (tools/kit/guide_html.py) and practice workbooks (tools/kit/office_workbooks.py, which tools/kit/make-kit.sh finds
# through this cache entry) and the tests' workbooks (tests/support/XlsxCases.cmake).
include_guard(GLOBAL)

function(_sq_has_openpyxl result candidate)
    execute_process(COMMAND "${candidate}" -c "import openpyxl, markdown_it"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

find_program(SQ_OPENPYXL_PYTHON NAMES python3 VALIDATOR _sq_has_openpyxl
    DOC "python3 with openpyxl and markdown-it, which writes the kit's practice workbooks and the tests' workbooks")
if(NOT SQ_OPENPYXL_PYTHON)
    message(FATAL_ERROR "找不到装有 openpyxl 和 markdown-it 的 python3：请安装 Debian 软件包 python3-openpyxl 和 python3-markdown-it（./dev 会自动安装）")
endif()
