# cmake -P WebTablesCheck.cmake, with -DNODE= -DHARNESS= -DENGINE_JS= -DWORKER_JS=
# -DWASM= -DPAGES= -DROSTERVERIFY= -DSTAMP=
#
# The page may carry only the tables that the proof ran on: the digest of the
# tables compiled into the engine (asked of the engine itself, under node)
# must equal the digest rosterverify prints of the Linux tree's. The stamp is
# written only when they agree, and the page depends on it.
file(REMOVE "${STAMP}")
execute_process(COMMAND "${ROSTERVERIFY}" --tables-digest
    OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc1)
execute_process(COMMAND "${NODE}" "${HARNESS}" digest "${ENGINE_JS}" "${WORKER_JS}" "${WASM}" "${PAGES}"
    OUTPUT_VARIABLE web OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT native MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "Could not read the tables' digests (rosterverify: ${rc1}, engine: ${rc2})")
endif()
if(NOT native STREQUAL web)
    message(FATAL_ERROR "The engine's tables are not the proven ones:\n"
        "  proven (rosterverify --tables-digest): ${native}\n"
        "  in the engine:                         ${web}\n"
        "The page is not written.")
endif()
message(STATUS "The engine carries the proven tables: ${web}")
file(WRITE "${STAMP}" "${web}\n")
