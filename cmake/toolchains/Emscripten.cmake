# WebAssembly with Debian's emscripten package (tools/deps/packages.sh wasm):
#
#   tools/deps/libsodium.sh wasm build-deps
#   cmake -S . -B build-wasm -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/Emscripten.cmake \
#       -DSCORE_QUERY_SODIUM_ROOT=build-deps/wasm
#
# Use this instead of emcmake: it fixes what Debian's set-up gets wrong with
# the node here. EM_CACHE stays unset, so the packaged (prebuilt, read-only)
# cache is used.
set(_sq_node_path /usr/share/nodejs)
# emcc's JavaScript passes need Debian's node modules, at configure time...
set(ENV{NODE_PATH} "${_sq_node_path}")
# ...and when the build links.
foreach(_sq_lang C CXX)
    if(NOT DEFINED CMAKE_${_sq_lang}_LINKER_LAUNCHER)
        set(CMAKE_${_sq_lang}_LINKER_LAUNCHER env NODE_PATH=${_sq_node_path})
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/CrossSodium.cmake)

# Emscripten 3.1.6 loads the .wasm with fetch() whenever node has one, and
# node's fetch cannot read files; without it, the file is read directly.
# (emcmake's --experimental-wasm-threads is refused by node 20.)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(SQ_NODE NAMES node nodejs)
    if(SQ_NODE)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${SQ_NODE};--no-experimental-fetch")
    endif()
endif()

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

sq_target_pkgconfig("${EMSCRIPTEN_SYSROOT}/lib/pkgconfig")
