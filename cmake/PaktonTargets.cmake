# Helpers that keep the per-folder CMakeLists files short.

# pakton_library(NAME SOURCES ... [DEPS ...])
# A static library of common/ code; its folder's parent is the include root,
# so callers write #include "crypto/SHA512.h".
function(pakton_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/common)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE pakton_options)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# pakton_gtest(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest program; each test case becomes a CTest test carrying LABELS
# (default "unit"; "e2e" and "gui" mark whole-program runs).
function(pakton_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pakton_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main pakton_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# pakton_fuzzer(NAME SOURCES ... [DEPS ...])
# A libFuzzer target, named fuzz_*; its seed corpus, if any, lives in fuzz/corpus/NAME.
function(pakton_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pakton_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# pakton_benchmark(NAME SOURCES ... [DEPS ...])
# A Google Benchmark program, named bench_*; `make bench` runs them all.
function(pakton_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark pakton_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# pakton_embed_file(TARGET SYMBOL FILE)
# Links the bytes of FILE into TARGET between the symbols SYMBOL_begin and SYMBOL_end
# (cmdline/EmbeddedFile.h reads them). FILE may be made by the build.
function(pakton_embed_file target symbol file)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_${symbol}.S)
  file(CONFIGURE OUTPUT ${asm} @ONLY CONTENT [[
  .section .rodata
  .balign 16
  .global @symbol@_begin
@symbol@_begin:
  .incbin "@file@"
  .global @symbol@_end
@symbol@_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
]])
  # Its own object library: the C++ warning flags mean nothing to the assembler.
  add_library(${target}_${symbol} OBJECT ${asm})
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_${symbol}>)
endfunction()

# pakton_static_capable(NAME SHARED_TARGET ARCHIVE)
# An interface library NAME for a system library: programs whose PAKTON_STATIC property is
# ON link its archive ARCHIVE (e.g. libz.a), every other program the shared SHARED_TARGET.
# The stub needs this: a package must start where the library is not installed.
function(pakton_static_capable name shared archive)
  find_library(${name}_ARCHIVE NAMES ${archive} REQUIRED)
  # Programs in other folders resolve the shared target when they link.
  set_target_properties(${shared} PROPERTIES IMPORTED_GLOBAL TRUE)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:PAKTON_STATIC>>,${${name}_ARCHIVE},${shared}>")
  # Headers are the same either way.
  target_include_directories(${name} INTERFACE
    $<TARGET_PROPERTY:${shared},INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
