# The hardening Debian builds its packages with: fortified string functions, a stack
# protector, read-only relocations bound at start (relro, bindnow) and position-independent
# programs. The flags are dpkg-buildflags' own for the architecture being built
# (DEB_HOST_ARCH, set for a cross build), less the optimisation and debug choices, which
# stay with the build type. The sanitizer and fuzz builds go without: fortified functions
# hide faults from the sanitizers.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(ZELVORA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ZELVORA_DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags")
    return()
endif()

function(zelvora_debian_flags kind out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${ZELVORA_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -O and -g belong to the build type; a prefix map per work tree would keep ccache
    # from sharing objects between trees.
    list(FILTER flags EXCLUDE REGEX "^-O|^-g$|^-f(file|debug|macro)-prefix-map=")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

zelvora_debian_flags(CPPFLAGS cppflags)
zelvora_debian_flags(CXXFLAGS cxxflags)
zelvora_debian_flags(LDFLAGS ldflags)
# Fortifying needs the optimiser; an unoptimised build would warn at every file.
list(TRANSFORM cppflags REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Debian's hardening flags: ${cppflags} ${cxxflags} ${ldflags}")
set(ZELVORA_HARDENED ON)
