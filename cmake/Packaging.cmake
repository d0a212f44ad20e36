# The Debian package: what `cmake --install` puts under /usr, built with
# `cpack` in the build folder (tools/package does both).

# Debian looks for a package's license under this exact name.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvin RENAME copyright)

# Quorvin brings no libraries of its own, so the $ORIGIN search path that
# qt_standard_project_setup() gives installed programs would only send the
# loader looking in /usr/bin.
set_property(TARGET quorvin PROPERTY INSTALL_RPATH "")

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
# The windows were laid out for MS Sans Serif; Quorvin's first stand-in for
# it on Linux is Liberation Sans, narrowed to its width.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

include(CPack)
