# Compiler cache and sanitizer switches shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

set(QUILLET_SANITIZE "" CACHE STRING "Sanitizers to build with: thread, address, address,undefined or empty")
if(QUILLET_SANITIZE)
    add_compile_options(-fsanitize=${QUILLET_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${QUILLET_SANITIZE})
endif()

# Fuzz builds instrument every target for coverage; the fuzz targets link libFuzzer.
option(QUILLET_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(QUILLET_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
