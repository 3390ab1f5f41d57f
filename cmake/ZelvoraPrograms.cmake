# How a program of the project is installed, the same way for each:
#
#   zelvora_install_program(<target> MAN_PAGE <name>.<section>.in COMPONENT <component>)
#
# installs <target> into bin/ and its man page, gzipped, into share/man/man<section>/, with
# @PROJECT_VERSION@ and @ZELVORA_RELEASE_DATE@ filled in, both as part of <component> (the
# package that carries them, see dist/). The program is built without the compiler's .comment
# section, which no one reads at run time. With the tests built, it also adds the test
# man_page.<target>: the page and the program's --help agree (see
# tests/programs/man_page_matches_help.py), so the two cannot drift apart unnoticed.
include(GNUInstallDirs)

function(zelvora_install_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAN_PAGE;COMPONENT" "")
    if(NOT arg_MAN_PAGE OR NOT arg_COMPONENT)
        message(FATAL_ERROR "zelvora_install_program(${target}): MAN_PAGE and COMPONENT are needed")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_COMPONENT})
    if(CMAKE_OBJCOPY)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
            VERBATIM)
    endif()

    get_filename_component(page ${arg_MAN_PAGE} NAME_WLE)
    string(REGEX MATCH "[^.]+$" section ${page})
    set(built ${CMAKE_CURRENT_BINARY_DIR}/${page})
    configure_file(${arg_MAN_PAGE} ${built} @ONLY)
    # Compressed as Debian installs man pages; -n keeps the package the same from build to build.
    add_custom_command(OUTPUT ${built}.gz
        COMMAND gzip -9nkf ${built}
        DEPENDS ${built}
        VERBATIM)
    add_custom_target(${target}_man_page DEPENDS ${built}.gz)
    add_dependencies(${target} ${target}_man_page)
    install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${arg_COMPONENT})

    if(ZELVORA_BUILD_TESTS)
        add_test(NAME man_page.${target}
                 COMMAND ${Python3_EXECUTABLE}
                         ${PROJECT_SOURCE_DIR}/tests/programs/man_page_matches_help.py
                         $<TARGET_FILE:${target}> ${built})
    endif()
endfunction()
