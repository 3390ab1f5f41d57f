# Cross build for Debian's arm64 (make package ARCH=arm64): Debian's cross compiler, the
# libraries of that architecture (multiarch), and qemu-user to run what the build itself runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZELVORA_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
