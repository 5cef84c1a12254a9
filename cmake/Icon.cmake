# score_query_add_icon(<target>)
#
# Runs the host tool icongen to draw the program's icon into the build tree
# (${CMAKE_BINARY_DIR}/icon/score-query.ico and .png; nothing in the sources)
# and creates a library <target> that carries the ICO as the Qt resource
# ":/icons/score-query.ico".
#
# Keeping the resource linked: a resource is only a registration object that
# nobody references, so a static archive would drop it. Its object is
# therefore put straight onto the link line of every executable that links
# <target>, directly or through static libraries; linking <target> is all a
# consumer has to do.
#
# For packaging, the file paths are published as the cache variables
# SCORE_QUERY_ICON_ICO and SCORE_QUERY_ICON_PNG. Call once per build: the
# outputs have fixed paths.
function(score_query_add_icon target)
    get_property(done GLOBAL PROPERTY _score_query_icon_target)
    if(done)
        message(FATAL_ERROR "score_query_add_icon(${target}): already added as ${done}")
    endif()
    set_property(GLOBAL PROPERTY _score_query_icon_target ${target})

    set(dir "${CMAKE_BINARY_DIR}/icon")
    set(ico "${dir}/score-query.ico")
    set(png "${dir}/score-query.png")
    add_custom_command(OUTPUT "${ico}" "${png}"
        COMMAND icongen "${ico}" --png "${png}"
        DEPENDS icongen
        COMMENT "Drawing the program icon"
        VERBATIM)

    # The resource name becomes part of a C identifier, hence no dashes.
    string(MAKE_C_IDENTIFIER "${target}_icon" resource)
    add_library(${target}_rcc OBJECT)
    target_link_libraries(${target}_rcc PRIVATE Qt6::Core)
    # Format 1: rcc's later formats write each file's modification time.
    qt_add_resources(${target}_rcc "${resource}"
        OPTIONS --format-version 1
        PREFIX "/icons"
        BASE "${dir}"
        FILES "${ico}")
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE Qt6::Core "$<TARGET_OBJECTS:${target}_rcc>")
    set(SCORE_QUERY_ICON_ICO "${ico}" CACHE INTERNAL "Program icon, ICO")
    set(SCORE_QUERY_ICON_PNG "${png}" CACHE INTERNAL "Program icon, 48x48 PNG")
endfunction()
