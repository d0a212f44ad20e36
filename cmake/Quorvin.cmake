# What every target of Quorvin shares.
#
# quorvin_warnings: the warnings every target of ours compiles with, as errors
# when QUORVIN_WERROR is on (the test command's builds).
add_library(quorvin_warnings INTERFACE)
target_compile_options(quorvin_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${QUORVIN_WERROR}>>:-Werror>)

# quorvin_hardening: what Debian hardens its programs with. In optimised
# Linux builds without the fuzzer's sanitizers (which would lose checks of
# their own to it), libc's checked functions wherever the compiler knows a
# buffer's size; and full RELRO: every library symbol bound at start and its
# table then made read-only.
add_library(quorvin_hardening INTERFACE)
target_compile_definitions(quorvin_hardening INTERFACE
    $<$<AND:$<PLATFORM_ID:Linux>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<NOT:$<BOOL:${QUORVIN_FUZZ}>>>:_FORTIFY_SOURCE=2>)
target_link_options(quorvin_hardening INTERFACE "$<$<PLATFORM_ID:Linux>:LINKER:-z,relro,-z,now>")

# add_quorvin_library(<name> <STATIC|INTERFACE|OBJECT> <sources...>)
# A library of one floor: includes name their folder ("platform/registry.h"),
# so the project root is the include path, and the generated headers sit in
# the same folders under the build tree.
function(add_quorvin_library name kind)
    add_library(${name} ${kind} ${ARGN})
    if(kind STREQUAL "INTERFACE")
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        target_compile_features(${name} INTERFACE cxx_std_20)
    else()
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        target_compile_features(${name} PUBLIC cxx_std_20)
        target_link_libraries(${name} PRIVATE quorvin_warnings quorvin_hardening)
    endif()
endfunction()
