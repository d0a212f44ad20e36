# Cross build for 64-bit Windows with Debian's mingw-w64; the tests run under
# Wine (cmake/wine-run.sh) in a prefix made fresh for each ctest run.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine")
