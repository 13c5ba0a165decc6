# The release number, read from common/version.h, where the programs take it
# from for --version: the one place it is written.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../common/version.h BOARD_VERSION_LINE
     REGEX "^constexpr char BoardVersion\\[\\] = \"[0-9]+\\.[0-9]+\\.[0-9]+\";$")
if(NOT BOARD_VERSION_LINE MATCHES "\"([0-9]+\\.[0-9]+\\.[0-9]+)\"")
  message(FATAL_ERROR "common/version.h holds no release number")
endif()
set(BOARD_VERSION ${CMAKE_MATCH_1})
