# The Windows installer: CPack's NSIS generator, run with `cpack` in the
# Windows build folder (tools/package-windows does the build and this).
# It puts quorvin.exe under Program Files, a Start menu entry beside an
# uninstaller, and an entry in Apps & features; /S installs and uninstalls
# without a question.

# The exe is also handed out on its own, so it is stripped where it is built.
target_link_options(quorvin PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

set(CPACK_GENERATOR NSIS)
# The NSIS lines below hold quotes and backslashes, which must reach CPack as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME Quorvin)
set(CPACK_PACKAGE_VENDOR Orrinvale)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write the TITLE and META tags for the head of a web page")
set(CPACK_PACKAGE_FILE_NAME Quorvin-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# One folder and one uninstall key for every version, so that a newer
# installer finds the older one and removes it first.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvin)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvin)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

set(CPACK_NSIS_PACKAGE_NAME Quorvin)
set(CPACK_NSIS_DISPLAY_NAME Quorvin)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvin.exe)
set(CPACK_NSIS_URL_INFO_ABOUT ${QUORVIN_HOME_PAGE})
set(CPACK_NSIS_HELP_LINK ${QUORVIN_HOME_PAGE})
set(CPACK_NSIS_CONTACT ${QUORVIN_EMAIL})
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/quorvin.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/quorvin.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

# The Start menu entry "Quorvin" starts the exe at the top of the folder.
set(CPACK_PACKAGE_EXECUTABLES quorvin Quorvin)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MODIFY_PATH OFF)

# NSIS makes 32-bit installers unless told otherwise. A 64-bit one writes to
# the registry's 64-bit view and to the real Program Files, where a 64-bit
# program belongs, and runs on a Wine without 32-bit support.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")

# CPack's uninstaller removes the key it made under Software\Orrinvale but not
# the maker's key above it. This hook is the first place after that removal.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")

include(CPack)
