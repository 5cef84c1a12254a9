# The web page's tree (cmake/toolchains/Emscripten.cmake): the runtime core
# and the form's texts compiled to WebAssembly once, with no roster, the
# stock page around them, and the tests that run on what the tree built,
# stamped with fixture payloads (under node, and in Chromium, Firefox and
# WebKit). The host tools come from the Linux tree SCORE_QUERY_HOST_BUILD.
include(${CMAKE_CURRENT_LIST_DIR}/WebHost.cmake)

# The stock page, which the release stamps with each roster's payload.
set(SCORE_QUERY_PAGE "${CMAKE_BINARY_DIR}/score-query.html")

enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/roster/core ${CMAKE_BINARY_DIR}/roster/core)
add_subdirectory(${CMAKE_SOURCE_DIR}/app/form ${CMAKE_BINARY_DIR}/app/form)
add_subdirectory(${CMAKE_SOURCE_DIR}/app/web ${CMAKE_BINARY_DIR}/app/web)
if(SCORE_QUERY_BUILD_TESTS)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests/web)
endif()
