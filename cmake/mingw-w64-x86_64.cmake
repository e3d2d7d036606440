# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which C++20's <thread> and <mutex> need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CORVANE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${CORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${CORVANE_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_COMPILER ${CORVANE_MINGW_TRIPLE}-gcc-posix)

# Libraries and headers come from the toolchain's own folder and from the
# dependency prefix (CMAKE_PREFIX_PATH), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helpers that must run at configure time run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
