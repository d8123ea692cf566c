# Warnings, sanitizers and fuzzing flags shared by every target.

add_library(pakton_options INTERFACE)
target_compile_options(pakton_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  # designated initializers leave the other members at their defaults on purpose
  -Wno-missing-field-initializers)
if(PAKTON_WERROR)
  target_compile_options(pakton_options INTERFACE -Werror)
endif()

# Release builds get the usual hardening; the sanitizer and fuzzing builds bring their own
# instrumentation instead.
if(NOT PAKTON_SANITIZE AND NOT PAKTON_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Level 3 needs the compiler's dynamic object sizes (GCC 12, clang 9).
  if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12) OR
     (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
    set(_pakton_fortify 3)
  else()
    set(_pakton_fortify 2)
  endif()
  set(_pakton_release "$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>")
  add_compile_options(
    "$<${_pakton_release}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${_pakton_fortify}>"
    "$<${_pakton_release}:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection>")
  add_link_options("$<$<NOT:$<CONFIG:Debug>>:LINKER:-z,relro,-z,now>")
endif()

if(PAKTON_SANITIZE)
  string(REPLACE ";" "," _pakton_san "${PAKTON_SANITIZE}")
  add_compile_options(-fsanitize=${_pakton_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_pakton_san})
endif()

if(PAKTON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PAKTON_FUZZ needs clang: configure with CXX=clang++ CC=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
