# Tests of the Windows tree. The programs run under Wine, the toolchain's
# emulator: run ctest inside tests/win32/env/wine-session.sh (./dev test does).
include(${CMAKE_SOURCE_DIR}/tests/roster/SealedFormat.cmake)
