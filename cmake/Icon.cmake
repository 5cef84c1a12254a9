# score_query_add_icon(<target>)
#
# Runs the host tool icongen to draw the program's icon into the build tree
# (${CMAKE_BINARY_DIR}/icon/score-query.ico and .png; nothing in the sources)
# and creates a static library <target> that carries the ICO as the Qt
# resource ":/icons/score-query.ico".
#
# Keeping the resource linked: a resource in a static library is only a
# registration object nobody references, so an archive would drop it. Qt's
# qt_add_resources therefore compiles it into a separate object library whose
# objects travel in <target>'s link interface and are put straight onto the
# link line of every executable that links <target>, directly or through other
# static libraries. Linking <target> is all a consumer has to do. For code that
# wants to say so explicitly, <target> also provides
#     #include "ScoreQueryIcon.h"
#     app::initIconResource(); // Q_INIT_RESOURCE; harmless if already registered
#
# For packaging, the file paths are published as the cache variables
# SCORE_QUERY_ICON_ICO and SCORE_QUERY_ICON_PNG and as the target properties
# ICON_ICO and ICON_PNG. Call once per build: the outputs have fixed paths.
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
    set(src_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    file(CONFIGURE OUTPUT "${src_dir}/ScoreQueryIcon.h" CONTENT [[
#pragma once

namespace app {
// Registers ":/icons/score-query.ico"; linking the icon target already does.
void initIconResource();
} // namespace app
]])
    # Q_INIT_RESOURCE has to be expanded outside any namespace.
    file(CONFIGURE OUTPUT "${src_dir}/ScoreQueryIcon.cpp" @ONLY CONTENT [[
#include "ScoreQueryIcon.h"

#include <QtGlobal>

static void registerIconResource()
{
    Q_INIT_RESOURCE(@resource@);
}

void app::initIconResource()
{
    registerIconResource();
}
]])

    add_library(${target} STATIC "${src_dir}/ScoreQueryIcon.cpp")
    target_include_directories(${target} PUBLIC "${src_dir}")
    target_link_libraries(${target} PUBLIC Qt6::Core)
    qt_add_resources(${target} "${resource}"
        PREFIX "/icons"
        BASE "${dir}"
        FILES "${ico}")
    set_target_properties(${target} PROPERTIES ICON_ICO "${ico}" ICON_PNG "${png}")
    set(SCORE_QUERY_ICON_ICO "${ico}" CACHE INTERNAL "Program icon, ICO")
    set(SCORE_QUERY_ICON_PNG "${png}" CACHE INTERNAL "Program icon, 48x48 PNG")
endfunction()
