# The Linux install tree and the Debian package made from it.
#
#   cmake --install build --prefix <dir>    bin/, share/man/man1/, share/doc/corvex-bbs-tools/
#   cd build && cpack                       corvex-bbs-tools_<version>_amd64.deb (tools/make-release)
#
# The doc directory is laid out as the source tree is, so that every link in
# its documents leads to a file beside them: README.md, HACKING.md, LICENSE
# and CHANGELOG.md at the top, the sysop's guide in docs/ (every page of
# docs/ and its pictures in docs/images/, so files added later come along),
# the Linux examples (the whole folder) in examples/, and the two files
# Debian looks for in every package: copyright and changelog.gz.
include(GNUInstallDirs)

set(BOARD_PACKAGE corvex-bbs-tools)
set(BOARD_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BOARD_PACKAGE})
set(BOARD_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(BOARD_GZIP gzip REQUIRED)

install(TARGETS hider colorizer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the Debian changelog carry the release number; they are
# installed compressed, without a time stamp in the gzip header, so that a
# build gives the same bytes every time.
set(BOARD_GZIPPED)
function(board_gzipped source name)
  configure_file(${source} ${CMAKE_BINARY_DIR}/packaging/${name} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    COMMAND ${BOARD_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/packaging/${name} > ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${name}
    VERBATIM)
  set(BOARD_GZIPPED ${BOARD_GZIPPED} ${CMAKE_BINARY_DIR}/packaging/${name}.gz PARENT_SCOPE)
endfunction()
board_gzipped(${CMAKE_SOURCE_DIR}/man/hider.1 hider.1)
board_gzipped(${CMAKE_SOURCE_DIR}/man/colorizer.1 colorizer.1)
board_gzipped(${BOARD_PACKAGING_DIR}/debian/changelog changelog)
add_custom_target(packaging_files ALL DEPENDS ${BOARD_GZIPPED})

install(FILES ${CMAKE_BINARY_DIR}/packaging/hider.1.gz ${CMAKE_BINARY_DIR}/packaging/colorizer.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB BOARD_GUIDE_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/HACKING.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${BOARD_PACKAGING_DIR}/debian/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${BOARD_DOC_DIR})
install(FILES ${BOARD_GUIDE_PAGES} DESTINATION ${BOARD_DOC_DIR}/docs)
file(GLOB BOARD_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*)
install(FILES ${BOARD_GUIDE_PICTURES} DESTINATION ${BOARD_DOC_DIR}/docs/images)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/linux/ DESTINATION ${BOARD_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BOARD_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvex BBS Tools developers")
set(CPACK_PACKAGE_CONTACT "Corvex BBS Tools developers <corvex-bbs-tools@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sysop tools for DOS bulletin-board systems: hider and colorizer")
set(CPACK_PACKAGE_DESCRIPTION
"Two console utilities for a sysop who runs a DOS bulletin-board system in
an emulator on this machine, working on the board's own files in the
board's own formats, run from the board's nightly event or cron.

hider keeps up to three configured people (the sysop, a co-sysop) out of
what the board's callers see: it removes them from the last-callers record
LASTON.DAT, rewrites the caller log CALLERS.LOG in the board's colours
without them, and sets the last-caller field of STATUS.DAT from the new
log's last line, its end marker, which names no caller.

colorizer writes CALLERS.LOG anew as a coloured table of the eight last
callers in LASTON.DAT.

The caller log is replaced safely (a full disk leaves the old one as it
was), and LASTON.DAT is never emptied. The same tools exist for DOS and
Windows boards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
