# The Windows installer: CPack's NSIS generator with a script of our own
# (cmake/nsis/NSIS.template.in), run with `cpack` in the Windows build folder
# (tools/package-windows does the build and this). It puts quorvin.exe and
# LICENSES.txt in a folder under Program Files, a Start menu entry beside an
# uninstaller, and an entry in Apps & features; /S installs and uninstalls
# without a question.

# The exe is also handed out on its own, so it is stripped where it is built.
target_link_options(quorvin PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

# Beside the exe: LICENSES.txt, which app/CMakeLists.txt makes at its link.
set(quorvin_licences ${PROJECT_BINARY_DIR}/app/LICENSES.txt)
install(FILES ${quorvin_licences} DESTINATION .)

set(CPACK_GENERATOR NSIS)
# Our script in place of CPack's own.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
# The NSIS lines below hold quotes and backslashes, which must reach CPack as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME Quorvin)
set(CPACK_PACKAGE_VENDOR Orrinvale)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the TITLE and META tags for the head of a web page")
set(CPACK_PACKAGE_FILE_NAME Quorvin-${PROJECT_VERSION}-win64)

# One folder and one uninstall key for every version, so that a newer
# installer finds the installed one, installs there and removes it first.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvin)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvin)

set(CPACK_NSIS_PACKAGE_NAME Quorvin)
set(CPACK_NSIS_DISPLAY_NAME Quorvin)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvin.exe)
set(CPACK_NSIS_URL_INFO_ABOUT ${QUORVIN_HOME_PAGE})
set(CPACK_NSIS_HELP_LINK ${QUORVIN_HOME_PAGE})
set(CPACK_NSIS_CONTACT ${QUORVIN_EMAIL})
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/quorvin.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/quorvin.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

# What only our script reads: the installer's version record, from the
# same version as quorvin.exe's, and the text of its licence page.
set(CPACK_QUORVIN_VERSION_RECORD ${QUORVIN_VERSION_RECORD_NUMBERS})
set(CPACK_QUORVIN_VERSION_TEXT ${QUORVIN_VERSION_RECORD_TEXT})
set(CPACK_QUORVIN_COPYRIGHT "Copyright (c) ${QUORVIN_COPYRIGHT_HOLDER}")
set(CPACK_QUORVIN_LICENCES ${quorvin_licences})

include(CPack)
