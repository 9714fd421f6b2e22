# Cross build of the whole program for 64-bit Windows: the MinGW-w64 toolchain, with Qt,
# libzip and nlohmann-json as scripts/build-qt-windows cross-builds them into its cache
# folder, and Debian's Qt host tools (moc, rcc, uic) of the same version.
#   FINNWICK_WINDOWS_DEPS  that folder (environment or cache; default ~/.cache/finnwick/windows-deps)
# Qt's DLLs use the MinGW runtime's DLLs: the program uses them too, one C++ runtime.
set(FINNWICK_STATIC_RUNTIME OFF)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw64.cmake)

if(NOT FINNWICK_WINDOWS_DEPS)
    if(DEFINED ENV{FINNWICK_WINDOWS_DEPS})
        set(FINNWICK_WINDOWS_DEPS $ENV{FINNWICK_WINDOWS_DEPS})
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(FINNWICK_WINDOWS_DEPS $ENV{XDG_CACHE_HOME}/finnwick/windows-deps)
    else()
        set(FINNWICK_WINDOWS_DEPS $ENV{HOME}/.cache/finnwick/windows-deps)
    endif()
endif()
set(FINNWICK_WINDOWS_DEPS ${FINNWICK_WINDOWS_DEPS} CACHE PATH "Cross-built Windows libraries")
# Passed on to the try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FINNWICK_WINDOWS_DEPS)

list(APPEND CMAKE_FIND_ROOT_PATH ${FINNWICK_WINDOWS_DEPS}/prefix)
set(QT_HOST_PATH /usr CACHE PATH "Qt host tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt host tools' CMake files")
