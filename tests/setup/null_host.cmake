# The seam between the core and the hosts (ctest's setup.null_host): the
# programs build on the null host (common/null, which does nothing) just as
# they do on a real one, with nothing but -DBOARD_HOST=null, and run to their
# end: no output (the null console shows nothing) and exit code 0 (no
# configuration file, as in an empty directory).
#
#   cmake -DSOURCE=<tree> -DBINARY=<build dir> -DCXX=<compiler> -P null_host.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_CXX_COMPILER=${CXX}
                        -DBOARD_HOST=null -DBOARD_TESTS=OFF -DBOARD_WERROR=ON
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel 4 --target hider colorizer
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(program hider colorizer)
  execute_process(COMMAND ${BINARY}/bin/${program} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code STREQUAL "0" OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${program} on the null host: exit code ${code}, output \"${out}\", errors \"${err}\"")
  endif()
  message(STATUS "${program} on the null host: built, ran, ended with 0 and no output")
endforeach()
