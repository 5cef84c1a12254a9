# sq_module_headers(<target> <module> [<folder>])
#
# Gives <target> and everything linking it the headers of <folder> (default:
# the current source folder) as "<module>/Name.h" (e.g. "roster/core/PairKey.h"), and no others:
# each target publishes a private include root in the build tree holding only
# a link to its own folder. Code that links the run-time core alone therefore
# cannot include an intake header, whatever it writes.
function(sq_module_headers target module)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARGC GREATER 2)
        set(dir "${ARGV2}")
    endif()
    set(root "${CMAKE_BINARY_DIR}/modules/${target}")
    get_filename_component(parent "${root}/${module}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${module}")
        file(CREATE_LINK "${dir}" "${root}/${module}" SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()
