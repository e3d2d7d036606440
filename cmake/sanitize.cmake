# Sanitizer and fuzzing builds, each in a build folder of its own (the Makefile
# configures build-asan with clang and both options on).
option(CORVANE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CORVANE_FUZZ "Also build the libFuzzer target (needs clang and CORVANE_SANITIZE)" OFF)

if(CORVANE_SANITIZE)
  # Undefined behaviour stops the program, so a test cannot pass over it.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CORVANE_FUZZ AND NOT (CORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  message(FATAL_ERROR "CORVANE_FUZZ needs clang and CORVANE_SANITIZE=ON")
endif()
