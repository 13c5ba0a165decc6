# The Linux install tree, which is also what the Debian package holds:
#
#   cmake --install build --prefix <dir>    bin/, share/man/man1/, share/doc/corvex-bbs-tools/
#   tools/make-release                      dist/corvex-bbs-tools_<version>_<arch>.deb, built
#                                           by dpkg-buildpackage from debian/ with these rules
#
# The doc directory is laid out as the source tree is, so that every link in
# its documents leads to a file beside them: README.md, HACKING.md, LICENSE
# and CHANGELOG.md at the top, the sysop's guide in docs/ (every page of
# docs/ and its pictures in docs/images/, so files added later come along),
# the Linux examples (the whole folder) in examples/, and the two files
# Debian looks for in every package: copyright and changelog.gz (from debian/).
include(GNUInstallDirs)

set(BOARD_PACKAGE corvex-bbs-tools)
set(BOARD_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BOARD_PACKAGE})
set(BOARD_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/debian)
find_program(BOARD_GZIP gzip REQUIRED)

install(TARGETS hider colorizer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages (which get the release number here) and the Debian changelog
# are installed compressed, without a time stamp in the gzip header, so that
# a build gives the same bytes every time.
set(BOARD_GZIPPED)
function(board_gzipped source name)
  configure_file(${source} ${CMAKE_BINARY_DIR}/packaging/${name} ${ARGN})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    COMMAND ${BOARD_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/packaging/${name} > ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${name}
    VERBATIM)
  set(BOARD_GZIPPED ${BOARD_GZIPPED} ${CMAKE_BINARY_DIR}/packaging/${name}.gz PARENT_SCOPE)
endfunction()
board_gzipped(${CMAKE_SOURCE_DIR}/man/hider.1 hider.1 @ONLY)
board_gzipped(${CMAKE_SOURCE_DIR}/man/colorizer.1 colorizer.1 @ONLY)
board_gzipped(${BOARD_DEBIAN_DIR}/changelog changelog COPYONLY)
add_custom_target(packaging_files ALL DEPENDS ${BOARD_GZIPPED})

install(FILES ${CMAKE_BINARY_DIR}/packaging/hider.1.gz ${CMAKE_BINARY_DIR}/packaging/colorizer.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB BOARD_GUIDE_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/HACKING.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${BOARD_DEBIAN_DIR}/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${BOARD_DOC_DIR})
install(FILES ${BOARD_GUIDE_PAGES} DESTINATION ${BOARD_DOC_DIR}/docs)
file(GLOB BOARD_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/images/*)
install(FILES ${BOARD_GUIDE_PICTURES} DESTINATION ${BOARD_DOC_DIR}/docs/images)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/linux/ DESTINATION ${BOARD_DOC_DIR}/examples)
