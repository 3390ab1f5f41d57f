# Cross build for Debian's armhf (make package ARCH=armhf): Debian's cross compiler, the
# libraries of that architecture (multiarch), and qemu-user to run what the build itself runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELVORA_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes at every std::vector of a struct that its argument passing changed in GCC 7.1;
# every object here is built by the one compiler, so the note concerns nothing of ours.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
