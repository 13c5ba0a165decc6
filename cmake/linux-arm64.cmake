# Cross-compiling the Linux programs and their tests for 64-bit ARM
# (Raspberry Pi OS 64-bit, Debian arm64)
# with Debian's cross compiler (crossbuild-essential-arm64); GoogleTest for
# the tests is Debian's libgtest-dev:arm64. tools/test-architectures runs
# them here under qemu-aarch64 (qemu-user), with the cross C library as the root
# the programs see; the programs' preloads (libfaketime's fixed clock) go to
# the emulator, whose clock is the program's, and not into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -U LD_PRELOAD)
