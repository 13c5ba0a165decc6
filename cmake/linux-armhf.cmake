# Cross-compiling the Linux programs and their tests for 32-bit ARM with
# hardware floating point (Raspberry Pi OS 32-bit, Debian armhf)
# with Debian's cross compiler (crossbuild-essential-armhf); GoogleTest for
# the tests is Debian's libgtest-dev:armhf. tools/test-architectures runs
# them here under qemu-arm (qemu-user), with the cross C library as the root
# the programs see; the programs' preloads (libfaketime's fixed clock) go to
# the emulator, whose clock is the program's, and not into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -U LD_PRELOAD)
