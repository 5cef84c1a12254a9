# Read by cpack for each package it writes (CPACK_PROJECT_CONFIG_FILE): the
# release's version, which the build wrote once the roster was proven, for
# Version: and the file names.
file(STRINGS "${CPACK_SQ_RELEASE_VERSION_FILE}" _sq_version LIMIT_COUNT 1)
if(NOT _sq_version)
    message(FATAL_ERROR "${CPACK_SQ_RELEASE_VERSION_FILE} 中没有版本号：请先构建（./dev build），再打包")
endif()
set(CPACK_PACKAGE_VERSION "${_sq_version}")
# The tarball holds a relocatable bin/ share/ tree under one top directory.
set(CPACK_PACKAGE_FILE_NAME "score-query-${_sq_version}-linux-${CPACK_SQ_ARCH}")
set(CPACK_SOURCE_PACKAGE_FILE_NAME "score-query-${_sq_version}-source")
