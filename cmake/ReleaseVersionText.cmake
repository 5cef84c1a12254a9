# cmake -DIN=FILE.in -DOUT=FILE -DVERSION_FILE=release-version.txt -P ReleaseVersionText.cmake
#
# Writes OUT from IN with @SCORE_QUERY_VERSION@ replaced by the release's
# version, which the build knows once the roster is proven.
file(STRINGS "${VERSION_FILE}" version LIMIT_COUNT 1)
if(NOT version)
    message(FATAL_ERROR "${VERSION_FILE} 中没有版本号：名单还没有封存并核对完毕")
endif()
file(READ "${IN}" text)
string(REPLACE "@SCORE_QUERY_VERSION@" "${version}" text "${text}")
file(WRITE "${OUT}" "${text}")
