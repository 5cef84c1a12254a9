# Install rules and CPack settings: `cpack` in the build tree writes a .deb and
# a .tar.gz into ${CMAKE_BINARY_DIR}/packages (`./dev package` adds their
# SHA256SUMS). Include this after the app and icon targets exist. Only the
# program and its desktop integration are installed: the libraries are static
# and the tools are build-time only.

include(GNUInstallDirs)

include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)

# Window caption of Form1; the desktop entry shows the same name, and
# tests/package.sh checks that the two still agree.
set(SCORE_QUERY_DESKTOP_NAME "${SCORE_QUERY_PRODUCT_NAME}")
set(SCORE_QUERY_DESKTOP_COMMENT "输入身份证号和准考证号，查询本人的笔试成绩")
set(SCORE_QUERY_MAINTAINER "${SCORE_QUERY_OFFICE} <noreply@example.invalid>")
set(SCORE_QUERY_PACKAGE_DATE "Tue, 31 Dec 2024 00:00:00 +0800")

# Debian would reject group-writable directories made under a loose umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(_pkg_out "${CMAKE_BINARY_DIR}/packaging")
set(_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/score-query")

configure_file("${_pkg_src}/score-query.desktop.in" "${_pkg_out}/score-query.desktop" @ONLY)
configure_file("${_pkg_src}/copyright.in" "${_pkg_out}/copyright" @ONLY)
# The changelog and man page carry the release's version, which is known
# only once the release step has sealed and proven the roster: configured
# now with the version left as @SCORE_QUERY_VERSION@, filled in and
# compressed by that step (cmake/Release.cmake).
function(_sq_configure_but_version in out)
    set(SCORE_QUERY_VERSION "@SCORE_QUERY_VERSION@")
    configure_file("${in}" "${out}" @ONLY)
endfunction()
foreach(f IN LISTS SCORE_QUERY_VERSIONED_TEXTS)
    get_filename_component(name "${f}" NAME)
    _sq_configure_but_version("${_pkg_src}/${name}.in" "${f}.in")
endforeach()

# The program the packages carry is the release's: the stock program with
# the office's roster stamped into it, stripped as install(TARGETS) would be
# (the payload lives in a loaded segment, which strip keeps).
install(PROGRAMS "${SCORE_QUERY_RELEASE_DIR}/score-query" DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/score-query\"
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR \"strip score-query: \${rc}\")
        endif()
    endif()")
install(FILES "${_pkg_out}/score-query.desktop" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES "${SCORE_QUERY_ICON_PNG}" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps)
install(FILES "${SCORE_QUERY_ICON_ICO}" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/pixmaps)
install(FILES "${_pkg_out}/copyright" "${_pkg_out}/changelog.gz" DESTINATION ${_doc_dir})
install(FILES "${_pkg_out}/score-query.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME score-query)
# The release's version, not project()'s: the office sets it or it names the
# sealed tables, and the file names and Version: carry it. cpack reads it
# from the build (cmake/PackageVersion.cmake); this is a placeholder.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SQ_RELEASE_VERSION_FILE "${SCORE_QUERY_RELEASE_VERSION_FILE}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake")
set(CPACK_PACKAGE_VENDOR "${SCORE_QUERY_OFFICE}")
set(CPACK_PACKAGE_CONTACT "${SCORE_QUERY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "written-exam score lookup for the 2024 Jixian teacher recruitment")
set(CPACK_PACKAGE_DESCRIPTION [[
A desktop program for the candidates of the 2024 public recruitment of
teachers of the Jixian (霁县) education system. A candidate types an ID-card
number and an admission-ticket number and sees his or her name and
written-exam score.

The roster is sealed into the program: it reads and writes no file and uses
no network.]])
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)

execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE _deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT _deb_arch)
    set(_deb_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_SQ_ARCH "${_deb_arch}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${_deb_arch}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but the windows are laid out for these faces (app/qt/Fonts.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-wqy-zenhei")

# A source package would carry build trees and the roster CSV; keep it to sources.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "\\\\.swp$")

include(CPack)
