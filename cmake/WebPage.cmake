# The web page's two build steps, for app/web (the candidates' page) and
# tests/web (a page over a fixture roster): an engine over one sealed roster,
# and a page around an engine.
include_guard(GLOBAL)

set(SQ_WEB_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../app/web")
get_filename_component(SQ_WEB_SOURCE_DIR "${SQ_WEB_SOURCE_DIR}" ABSOLUTE)
set(SQ_WEB_TEMPLATES "${SQ_WEB_SOURCE_DIR}/page.html" "${SQ_WEB_SOURCE_DIR}/page.css"
    "${SQ_WEB_SOURCE_DIR}/page.js" "${SQ_WEB_SOURCE_DIR}/worker.js")
# Runs the page's worker under node, for the build's checks and the tests.
set(SQ_WEB_HARNESS "${SQ_WEB_SOURCE_DIR}/worker-in-node.js")

# sq_web_page(<target> ENGINE <engine target> OUT <file.html> [DEPENDS <files...>])
#
# The page from the templates and <engine>, written by the host tool webpage.
function(sq_web_page target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ENGINE;OUT" "DEPENDS")
    get_target_property(pages ${arg_ENGINE} MEMORY_PAGES)
    set(js "$<TARGET_FILE:${arg_ENGINE}>")
    set(wasm "$<TARGET_FILE_DIR:${arg_ENGINE}>/${arg_ENGINE}.wasm")
    add_custom_command(OUTPUT "${arg_OUT}"
        COMMAND "${SQ_HOST_WEBPAGE}"
            --templates "${SQ_WEB_SOURCE_DIR}"
            --engine "${js}" --wasm "${wasm}" --pages ${pages}
            --title "${SCORE_QUERY_APP_TITLE}" --phone "${SCORE_QUERY_CONTACT_PHONE}"
            --icon "${SQ_HOST_ICON_PNG}" --out "${arg_OUT}"
        DEPENDS ${arg_ENGINE} "${SQ_HOST_WEBPAGE}" "${SQ_HOST_ICON_PNG}" ${SQ_WEB_TEMPLATES} ${arg_DEPENDS}
        COMMENT "Writing the web page ${arg_OUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${arg_OUT}")
    set_target_properties(${target} PROPERTIES PAGE_FILE "${arg_OUT}")
endfunction()

# Room beside the memory of one key derivation: the tables, the stack, the
# guarded buffers of the typed numbers and of the pair key.
set(SQ_WEB_MARGIN_MIB 16)

# sq_web_engine(<target> SOURCE <generated .cpp> FUNCTION <ns::name> MEMLIMIT_MIB <n>)
#
# <target>.js and <target>.wasm: the engine over that roster, with a fixed
# memory of MEMLIMIT_MIB plus the margin that the worker reserves before it
# instantiates the engine (the page count is the target property MEMORY_PAGES).
function(sq_web_engine target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;FUNCTION;MEMLIMIT_MIB" "")
    if(NOT arg_FUNCTION MATCHES "^([A-Za-z_][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "sq_web_engine(${target}): FUNCTION must be namespace::name")
    endif()
    set(ns "${CMAKE_MATCH_1}")
    set(fn "${CMAKE_MATCH_2}")
    math(EXPR mib "${arg_MEMLIMIT_MIB} + ${SQ_WEB_MARGIN_MIB}")
    # wasm32 addresses 4 GiB; browsers lend a page far less.
    if(mib GREATER 2048)
        math(EXPR most "2048 - ${SQ_WEB_MARGIN_MIB}")
        message(FATAL_ERROR "The web page cannot be built for SCORE_QUERY_KDF_MEMLIMIT_MIB=${arg_MEMLIMIT_MIB}: "
            "with its ${SQ_WEB_MARGIN_MIB} MiB beside it, a browser would have to lend more than 2048 MiB; "
            "the page allows at most ${most}")
    endif()
    math(EXPR pages "${mib} * 16")
    math(EXPR bytes "${mib} * 1048576")

    add_library(${target}_roster STATIC "${arg_SOURCE}")
    target_link_libraries(${target}_roster PUBLIC sq_roster_core)

    add_executable(${target} "${SQ_WEB_SOURCE_DIR}/Engine.cpp")
    target_link_libraries(${target} PRIVATE ${target}_roster sq_app_form)
    target_compile_definitions(${target} PRIVATE SQ_ROSTER_NAMESPACE=${ns} SQ_ROSTER_FUNCTION=${fn})
    set(exports _sq_start _sq_typed _sq_lookup _sq_answer _sq_answer_units _sq_forget _sq_tables_digest)
    list(JOIN exports "," exports)
    target_link_options(${target} PRIVATE
        --no-entry
        -sMODULARIZE=1 -sEXPORT_NAME=createEngine
        -sENVIRONMENT=worker,node
        # The worker makes the memory itself, so that a refusal is seen as
        # such and not as some failure to instantiate.
        -sIMPORTED_MEMORY=1 -sINITIAL_MEMORY=${bytes} -sALLOW_MEMORY_GROWTH=0
        # A key derivation that finds no memory fails the lookup (the
        # out-of-memory message), it does not abort the engine.
        -sABORTING_MALLOC=0
        -sTOTAL_STACK=1048576
        -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 -sASSERTIONS=0
        -sEXPORTED_FUNCTIONS=${exports})
    set_target_properties(${target} PROPERTIES MEMORY_PAGES ${pages})
endfunction()

