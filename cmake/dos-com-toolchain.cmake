# Cross-compiling the board's programs into real-mode DOS .COM files with
# Debian's clang and GNU ld (see dos-com/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
# Nothing can be linked or run before the .COM rules of dos-com/CMakeLists.txt.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -m16: 32-bit instructions that run in real mode (with operand and address
# size prefixes), for any CPU from the 386 on. No C or C++ library: the few
# headers the sources use come from dos-com/include (the freestanding flags
# are those of cmake/compile-flags.cmake, given by dos-com/CMakeLists.txt).
set(BOARD_DOS_CPU_FLAGS "-m16 -march=i386 -mregparm=3 -fno-pic -fomit-frame-pointer")
set(CMAKE_CXX_FLAGS_INIT "${BOARD_DOS_CPU_FLAGS} -nostdinc++ -nostdlibinc")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
