# The web page's tree (cmake/toolchains/Emscripten.cmake): the runtime core
# and the form's texts compiled to WebAssembly over the tables that the Linux
# tree SCORE_QUERY_HOST_BUILD sealed and proved, the page around them, and
# the tests that run on what the tree built (under node, and in Chromium,
# Firefox and WebKit).
include(${CMAKE_CURRENT_LIST_DIR}/WebHost.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WebPage.cmake)

# What ./dev package puts beside the other packages.
set(SCORE_QUERY_PAGE "${CMAKE_BINARY_DIR}/score-query-${SCORE_QUERY_VERSION}.html")

enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/roster/core ${CMAKE_BINARY_DIR}/roster/core)
add_subdirectory(${CMAKE_SOURCE_DIR}/app/form ${CMAKE_BINARY_DIR}/app/form)
add_subdirectory(${CMAKE_SOURCE_DIR}/app/web ${CMAKE_BINARY_DIR}/app/web)
if(SCORE_QUERY_BUILD_TESTS)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests/web)
endif()
