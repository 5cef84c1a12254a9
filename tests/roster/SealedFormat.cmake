# test_sealed_format: the sealed byte format against fixed bytes, standard
# library and core only, so every compiler of the core runs the same check:
# the Linux tree natively, the Windows tree under Wine.
add_executable(test_sealed_format ${CMAKE_CURRENT_LIST_DIR}/TestSealedFormat.cpp)
target_link_libraries(test_sealed_format PRIVATE sq_roster_core)
add_test(NAME test_sealed_format COMMAND test_sealed_format)
