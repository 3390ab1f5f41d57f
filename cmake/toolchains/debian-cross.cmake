# What a cross build for a Debian architecture (ZELVORA_DEBIAN_ARCH) shares: compilers and
# tools named after the GNU triplet, headers and libraries in the multiarch directories,
# pkg-config and wx-config of that architecture, and qemu-user for the programs the build runs
# (the icon writer).
execute_process(COMMAND dpkg-architecture -a${ZELVORA_DEBIAN_ARCH} -qDEB_HOST_MULTIARCH
                OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config of the target")
set(wxWidgets_CONFIG_EXECUTABLE /usr/lib/${triplet}/wx/config/gtk3-unicode-3.2
    CACHE FILEPATH "wx-config of the target")
# Debian's hardening flags for that architecture (cmake/DebianHardening.cmake).
set(ENV{DEB_HOST_ARCH} ${ZELVORA_DEBIAN_ARCH})
set(qemu_arch ${CMAKE_SYSTEM_PROCESSOR})
find_program(ZELVORA_QEMU qemu-${qemu_arch}-static qemu-${qemu_arch} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELVORA_QEMU})
