# The release number, read from common/version.h, where the programs take it
# from for --version: the one place it is written. The Debian package takes
# its version from the newest entry of debian/changelog, which must therefore
# name the same release: a build stops when it does not (a new release gets
# its changelog entry with `dch -v <version>`).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../common/version.h BOARD_VERSION_LINE
     REGEX "^constexpr char BoardVersion\\[\\] = \"[0-9]+\\.[0-9]+\\.[0-9]+\";$")
if(NOT BOARD_VERSION_LINE MATCHES "\"([0-9]+\\.[0-9]+\\.[0-9]+)\"")
  message(FATAL_ERROR "common/version.h holds no release number")
endif()
set(BOARD_VERSION ${CMAKE_MATCH_1})

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog BOARD_CHANGELOG_HEADING LIMIT_COUNT 1)
if(NOT BOARD_CHANGELOG_HEADING MATCHES "^corvex-bbs-tools \\(([^)]*)\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with an entry of corvex-bbs-tools")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL BOARD_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is release ${CMAKE_MATCH_1}, common/version.h's "
                      "release is ${BOARD_VERSION}: give the release its entry with `dch -v ${BOARD_VERSION}`")
endif()
