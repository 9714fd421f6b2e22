# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The posix thread model is the one whose libstdc++ has std::thread.
# Test executables run through Wine (CMAKE_CROSSCOMPILING_EMULATOR), so ctest works as usual.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FINNWICK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FINNWICK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FINNWICK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FINNWICK_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FINNWICK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The MinGW runtime (libstdc++, libgcc, winpthread) is linked in, so an .exe runs under
# Wine or on Windows without DLLs beside it. Not where the program links Qt's DLLs, which use
# the runtime's DLLs: one copy of the C++ runtime in the process.
if(NOT DEFINED FINNWICK_STATIC_RUNTIME OR FINNWICK_STATIC_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Debian's /usr/bin/wine is a wrapper that picks wine64 for 64-bit programs.
find_program(FINNWICK_WINE NAMES wine wine64 PATHS /usr/bin /usr/lib/wine)
if(FINNWICK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FINNWICK_WINE})
endif()
