# The whole program for 64-bit Windows: the mingw-w64 cross build of
# mingw-w64.cmake with the static Qt that tools/qt-for-windows builds, through
# Qt's own toolchain file, which loads ours after its own settings.
#
# The Qt prefix comes from the environment variable QUORVIN_QT_WINDOWS, which
# the tools set from what tools/qt-for-windows prints. It is kept in the cache,
# so a later rebuild started by ninja needs the variable no more.
if(NOT "$ENV{QUORVIN_QT_WINDOWS}" STREQUAL "")
    set(QUORVIN_QT_WINDOWS "$ENV{QUORVIN_QT_WINDOWS}" CACHE PATH "Prefix of the static Qt for Windows" FORCE)
endif()
set(qt_toolchain "${QUORVIN_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake")
if(NOT EXISTS "${qt_toolchain}")
    message(FATAL_ERROR "No Qt for Windows at \"${QUORVIN_QT_WINDOWS}\". Build it once with tools/qt-for-windows "
                        "and set QUORVIN_QT_WINDOWS to the folder it prints on its last line.")
endif()
# try_compile projects see no cache of ours, only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVIN_QT_WINDOWS)

set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
include("${qt_toolchain}")
