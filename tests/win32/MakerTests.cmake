# The office's release window (发布工具.exe) driven from outside by
# maker-driver.exe, as a clerk uses it, from the unpacked Windows office kit.
set(_sq_w32 ${CMAKE_SOURCE_DIR}/tests/win32)
add_subdirectory(${_sq_w32}/maker-driver ${CMAKE_BINARY_DIR}/tests/win32/maker-driver)
