# The Debian package: what `cmake --install` puts under /usr, built with
# `cpack` in the build folder (tools/package does both).

# Debian looks for a package's license under this exact name, in its
# machine-readable form, which is made here from LICENSE so that the terms
# are still written once (a paragraph's lines indented by one blank, an
# empty line as " ."). The package holds Quorvin alone: the Qt it uses is
# Debian's, with its own copyright file.
string(REPLACE "\n\n" "\n.\n" licence_terms "${QUORVIN_LICENCE_TERMS}")
string(REPLACE "\n" "\n " licence_terms " ${licence_terms}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian-docs/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Quorvin\n"
    "Upstream-Contact: Orrinvale <${QUORVIN_EMAIL}>\n"
    "Source: ${QUORVIN_HOME_PAGE}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${QUORVIN_COPYRIGHT_HOLDER}\n"
    "License: Expat\n"
    "${licence_terms}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian-docs/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvin)

# The changelog and the manual page are made from the version and the release
# date above, so both are still written only once. Debian wants them
# compressed, and with no name or time in the gzip header, so that the same
# sources give the same package.
find_program(QUORVIN_GZIP gzip REQUIRED)
function(quorvin_gzip source target)
    execute_process(COMMAND ${QUORVIN_GZIP} -9 -n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# quorvin_changelog_date(<out> <YYYY-MM-DD>): the date in a Debian changelog's
# form, "Sat, 12 Dec 2026 00:00:00 +0000".
function(quorvin_changelog_date out date)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
        message(FATAL_ERROR "QUORVIN_RELEASE_DATE must be written YYYY-MM-DD, not ${date}")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    # Sakamoto's rule for the day of the week, 0 for Sunday.
    set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR month_index "${month} - 1")
    list(GET month_offsets ${month_index} month_offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${day}) % 7")
    set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
    list(GET weekday_names ${weekday} weekday_name)
    set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET month_names ${month_index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(docs ${CMAKE_CURRENT_BINARY_DIR}/debian-docs)
quorvin_changelog_date(changelog_date ${QUORVIN_RELEASE_DATE})
# A native package: the version has no Debian revision.
file(WRITE ${docs}/changelog
    "quorvin (${PROJECT_VERSION}) unstable; urgency=medium\n"
    "\n"
    "  * Quorvin ${PROJECT_VERSION}.\n"
    "\n"
    " -- Orrinvale <${QUORVIN_EMAIL}>  ${changelog_date}\n")
quorvin_gzip(${docs}/changelog ${docs}/changelog.gz)
install(FILES ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvin)

configure_file(${PROJECT_SOURCE_DIR}/resources/man/quorvin.1.in ${docs}/quorvin.1 @ONLY)
quorvin_gzip(${docs}/quorvin.1 ${docs}/quorvin.1.gz)
install(FILES ${docs}/quorvin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Quorvin brings no libraries of its own, so the $ORIGIN search path that
# qt_standard_project_setup() gives installed programs would only send the
# loader looking in /usr/bin.
set_property(TARGET quorvin PROPERTY INSTALL_RPATH "")

target_link_libraries(quorvin PRIVATE quorvin_hardening)

# strip leaves the compiler's .comment (and any bare .note) section in; Debian
# takes them out of what it ships, and so do we when installing stripped.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvin\" COMMAND_ERROR_IS_FATAL ANY)
    endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvin)
set(CPACK_PACKAGE_VENDOR Orrinvale)
set(CPACK_PACKAGE_CONTACT "Orrinvale <${QUORVIN_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the TITLE and META tags for the head of a web page")
# CPack keeps these line breaks; Debian wants description lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Quorvin takes a page's title, keywords, description and author and
writes the matching TITLE element and META tags, ready to copy into the
HEAD of the page.

Mark-up in what is typed is escaped, and characters beyond ASCII become
character references, so the block reads the same in Latin-1 and UTF-8
pages.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVIN_HOME_PAGE})
# Computed from the libraries the program links, so the list follows the
# Qt of the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows were laid out for MS Sans Serif; their stand-in for it on Linux
# is Liberation Sans, narrowed to its width, so the package needs it (with
# any other face the captions are narrowed one by one until they fit). The
# libraries' own dependencies are added to this list by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt shows windows on Wayland only with its Wayland plugin (otherwise through
# XWayland), and the links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
# About > System Info starts one of these where it finds one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hardinfo | kinfocenter | gnome-control-center")

include(CPack)
