# The sources of the core, of each program and of each host are listed once,
# in a sources.txt beside them (one file name a line, relative to the list's
# folder; # starts a comment line). The Linux and Windows builds, the DOS
# build and tools/check-freestanding all read those lists, so that the three
# build the same files, and the check finds any source that no list names.

# Sets var to the full paths of the sources listed in folder/sources.txt
# (folder relative to the top of the tree: common, hider, colorizer, or a
# host's folder such as common/posix).
function(board_source_list var folder)
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  set(list_file ${root}/${folder}/sources.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} names REGEX "^[^#]")
  set(paths)
  foreach(name ${names})
    string(STRIP "${name}" name)
    if(name)
      cmake_path(SET path NORMALIZE ${root}/${folder}/${name})
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()
