# Included by the cross toolchain files. SCORE_QUERY_SODIUM_ROOT, the prefix
# of a libsodium built for the target, is made absolute (relative to the
# source tree) and handed on to try_compile projects, which read the
# toolchain file again and need the same value.
# sq_target_pkgconfig(DIR): pkg-config sees DIR and that libsodium only,
# never the host's Linux libraries. (An empty value would unset the variable
# and bring back the host's defaults.)
if(SCORE_QUERY_SODIUM_ROOT AND NOT IS_ABSOLUTE "${SCORE_QUERY_SODIUM_ROOT}")
    get_filename_component(SCORE_QUERY_SODIUM_ROOT "${SCORE_QUERY_SODIUM_ROOT}" ABSOLUTE
        BASE_DIR "${CMAKE_CURRENT_LIST_DIR}/../..")
    set(SCORE_QUERY_SODIUM_ROOT "${SCORE_QUERY_SODIUM_ROOT}" CACHE PATH
        "Prefix of a libsodium build to use instead of the system's" FORCE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCORE_QUERY_SODIUM_ROOT)

macro(sq_target_pkgconfig dir)
    set(_sq_pc "${dir}")
    if(SCORE_QUERY_SODIUM_ROOT)
        string(PREPEND _sq_pc "${SCORE_QUERY_SODIUM_ROOT}/lib/pkgconfig:")
    endif()
    set(ENV{PKG_CONFIG_LIBDIR} "${_sq_pc}")
    unset(ENV{PKG_CONFIG_PATH})
endmacro()
