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
