# Project-wide compiler settings and helpers for libraries and tests.

add_compile_options(-Wall -Wextra -Werror)

if(VT2_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(VT2_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VT2_FUZZ needs clang (use the 'fuzz' preset)")
    endif()
    # Instrument everything for coverage; only the fuzz executables link the fuzzer main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
    set(VT2_BUILD_BENCH OFF CACHE BOOL "" FORCE)
endif()

# vt2_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# One static library per folder, made of every .cpp in the folder.
function(vt2_library name)
    cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()

# vt2_tool(<name> [DEPS <targets>...])
# A program made of every .cpp in the folder.
function(vt2_tool name)
    cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

include(FileVersion)
