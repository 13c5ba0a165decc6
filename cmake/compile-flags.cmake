# The compiler flags every C++ build of the tree shares, written once: the
# top CMakeLists.txt, dos-com/CMakeLists.txt and tests/windows/CMakeLists.txt
# include this file, and tools/check-freestanding reads the three lists below
# from it (so each stays one `set(...)` line).

# The warnings the tree builds clean with, on every compiler it is built by
# (g++ for Linux, MinGW's g++ for Windows, clang for DOS and the fuzzers).
set(BOARD_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Wpedantic -Wmissing-declarations -Wundef)

# What the programs and the core are written without: exceptions, RTTI and
# guarded statics (and the heap, which no flag can forbid).
set(BOARD_FREESTANDING_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# On top of those, for code with no C library or runtime beneath it at all:
# the DOS programs, and the proof of tools/check-freestanding.
set(BOARD_NO_RUNTIME_FLAGS -ffreestanding -fno-stack-protector -fno-asynchronous-unwind-tables)

# A warning stops the build only when asked: ./run-tests, the cross builds
# (tools/build-dos, tools/build-windows, tools/test-architectures) and CI ask,
# so that no warning gets in; a packager's newer compiler, which may warn
# about something new, still builds the package.
option(BOARD_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(${BOARD_WARNING_FLAGS})
# clang's -Wconversion takes in -Wsign-conversion, which g++'s leaves out
# for C++: the tree is held to g++'s.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-sign-conversion)
endif()
if(BOARD_WERROR)
  add_compile_options(-Werror)
endif()
