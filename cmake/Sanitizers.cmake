# SCORE_QUERY_SANITIZE: build the project's libraries, program and tests with
# GCC/Clang sanitizers, e.g. -DSCORE_QUERY_SANITIZE=address,undefined (ON means
# the same; empty or OFF: none). Meant for a second build tree (build/asan, see
# tests/sanitizers.sh), not for shipping.
#
# The host tools that run during the build (SCORE_QUERY_HOST_TOOLS) stay
# uninstrumented: rostergen seals every roster with Argon2id and the build
# should not wait on, or fail by, a sanitizer runtime. rostergen links the
# roster libraries, which the tests need instrumented, so the tools are
# relinked against uninstrumented copies of them ("<lib>-host"), made here
# only when sanitizing. A normal build is not touched at all.
#
# Include once from the top-level CMakeLists.txt before add_subdirectory();
# the flags are applied when that directory has been read in full.
include_guard(GLOBAL)

set(SCORE_QUERY_SANITIZE "" CACHE STRING
    "Sanitizers for the project's libraries and tests: address, undefined or address,undefined (ON: both; empty: none)")
# Executables the build itself runs; a new host tool is added here.
set(SCORE_QUERY_HOST_TOOLS rostergen icongen screenshot)

set(_sq_sanitizers "")
set(SCORE_QUERY_SANITIZING FALSE)
if(SCORE_QUERY_SANITIZE STREQUAL "" OR NOT SCORE_QUERY_SANITIZE)
    # OFF, NO, FALSE, 0 and empty all mean no sanitizers.
elseif(SCORE_QUERY_SANITIZE MATCHES "^(ON|on|On|YES|yes|TRUE|true|1)$")
    set(_sq_sanitizers address undefined)
else()
    string(REPLACE "," ";" _sq_sanitizers "${SCORE_QUERY_SANITIZE}")
    foreach(s IN LISTS _sq_sanitizers)
        if(NOT s MATCHES "^(address|undefined)$")
            message(FATAL_ERROR "SCORE_QUERY_SANITIZE is '${SCORE_QUERY_SANITIZE}': "
                "expected address, undefined or address,undefined")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES _sq_sanitizers)
endif()

if(_sq_sanitizers)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "SCORE_QUERY_SANITIZE needs GCC or Clang")
    endif()
    list(JOIN _sq_sanitizers "," _sq_list)
    set(SCORE_QUERY_SANITIZE_COMPILE_OPTIONS -fsanitize=${_sq_list} -fno-omit-frame-pointer)
    if("undefined" IN_LIST _sq_sanitizers)
        # Undefined behaviour stops the test instead of scrolling past.
        list(APPEND SCORE_QUERY_SANITIZE_COMPILE_OPTIONS -fno-sanitize-recover=undefined)
    endif()
    # libstdc++'s own bounds checks see an index past size() but within a
    # vector's capacity, where ASan sees nothing; they do not change the ABI.
    list(APPEND SCORE_QUERY_SANITIZE_COMPILE_OPTIONS -D_GLIBCXX_ASSERTIONS)
    set(SCORE_QUERY_SANITIZE_LINK_OPTIONS -fsanitize=${_sq_list})
    # For tests that cannot run on a sanitizer build (valgrind).
    set(SCORE_QUERY_SANITIZING TRUE)
    list(JOIN SCORE_QUERY_HOST_TOOLS ", " _sq_tools)
    message(STATUS "Sanitizers: ${_sq_list}; host tools uninstrumented: ${_sq_tools}")
endif()

# Every buildable target defined in <dir> and below.
function(_sq_collect_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _sq_collect_targets("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Maps link items to their host copies; other items pass through unchanged.
function(_sq_host_items out)
    set(items "")
    foreach(item IN LISTS ARGN)
        if(item MATCHES "^::@")
            # Directory markers of a cross-directory target_link_libraries.
            continue()
        endif()
        set(name "${item}")
        set(link_only FALSE)
        if(name MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(name "${CMAKE_MATCH_1}")
            set(link_only TRUE)
        endif()
        if(TARGET "${name}")
            get_target_property(imported "${name}" IMPORTED)
            get_target_property(type "${name}" TYPE)
            if(NOT imported)
                if(type STREQUAL "INTERFACE_LIBRARY")
                    _sq_host_interface("${name}" item)
                else()
                    _sq_host_copy("${name}" item)
                endif()
                if(link_only)
                    set(item "$<LINK_ONLY:${item}>")
                endif()
            endif()
        endif()
        list(APPEND items "${item}")
    endforeach()
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# The project's interface library <lib> for the host tools: the same usage
# requirements, its links mapped to host copies (it may bundle static
# libraries, which the host tools must not take instrumented).
function(_sq_host_interface lib out)
    set(host "${lib}-host")
    set(${out} "${host}" PARENT_SCOPE)
    if(TARGET "${host}")
        return()
    endif()
    add_library("${host}" INTERFACE)
    foreach(p INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
              INTERFACE_COMPILE_FEATURES INTERFACE_LINK_OPTIONS)
        get_target_property(v "${lib}" ${p})
        if(NOT v STREQUAL "v-NOTFOUND")
            set_property(TARGET "${host}" PROPERTY ${p} "${v}")
        endif()
    endforeach()
    get_target_property(v "${lib}" INTERFACE_LINK_LIBRARIES)
    if(NOT v STREQUAL "v-NOTFOUND")
        _sq_host_items(mapped ${v})
        set_property(TARGET "${host}" PROPERTY INTERFACE_LINK_LIBRARIES "${mapped}")
    endif()
endfunction()

# An uninstrumented copy of the project's static library <lib>: same sources,
# usage requirements and links (themselves mapped to host copies).
function(_sq_host_copy lib out)
    set(host "${lib}-host")
    set(${out} "${host}" PARENT_SCOPE)
    if(TARGET "${host}")
        return()
    endif()
    get_target_property(type "${lib}" TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
        message(FATAL_ERROR "Sanitizers.cmake: a host tool links ${lib} (${type}); "
            "only static libraries get an uninstrumented host copy")
    endif()
    get_target_property(dir "${lib}" SOURCE_DIR)
    get_target_property(sources "${lib}" SOURCES)
    set(abs "")
    foreach(s IN LISTS sources)
        if(NOT IS_ABSOLUTE "${s}" AND NOT s MATCHES "^\\$<")
            set(s "${dir}/${s}")
        endif()
        list(APPEND abs "${s}")
    endforeach()
    add_library("${host}" STATIC EXCLUDE_FROM_ALL ${abs})
    foreach(p INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
              COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS
              COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS
              COMPILE_FEATURES INTERFACE_COMPILE_FEATURES
              AUTOMOC AUTOUIC AUTORCC)
        get_target_property(v "${lib}" ${p})
        if(NOT v STREQUAL "v-NOTFOUND")
            set_property(TARGET "${host}" PROPERTY ${p} "${v}")
        endif()
    endforeach()
    foreach(p LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(v "${lib}" ${p})
        if(NOT v STREQUAL "v-NOTFOUND")
            _sq_host_items(mapped ${v})
            set_property(TARGET "${host}" PROPERTY ${p} "${mapped}")
        endif()
    endforeach()
endfunction()

function(score_query_apply_sanitizers)
    _sq_collect_targets("${CMAKE_SOURCE_DIR}" all)
    set(instrumented "")
    foreach(t IN LISTS all)
        get_target_property(type "${t}" TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           AND NOT t IN_LIST SCORE_QUERY_HOST_TOOLS)
            list(APPEND instrumented "${t}")
        endif()
    endforeach()
    foreach(tool IN LISTS SCORE_QUERY_HOST_TOOLS)
        if(TARGET "${tool}")
            get_target_property(links "${tool}" LINK_LIBRARIES)
            if(NOT links STREQUAL "links-NOTFOUND")
                _sq_host_items(mapped ${links})
                set_property(TARGET "${tool}" PROPERTY LINK_LIBRARIES "${mapped}")
            endif()
        endif()
    endforeach()
    foreach(t IN LISTS instrumented)
        target_compile_options("${t}" PRIVATE ${SCORE_QUERY_SANITIZE_COMPILE_OPTIONS})
        get_target_property(type "${t}" TYPE)
        if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
            target_link_options("${t}" PRIVATE ${SCORE_QUERY_SANITIZE_LINK_OPTIONS})
        endif()
    endforeach()
endfunction()

if(_sq_sanitizers)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL score_query_apply_sanitizers)
endif()
