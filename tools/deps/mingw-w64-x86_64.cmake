# CMake toolchain for 64-bit Windows with Debian's MinGW-w64 cross compilers (GCC 12).
# The -posix thread variant: its libstdc++ has std::thread and std::mutex, which the
# -win32 variant of GCC 12 lacks. Link the game with -static so libwinpthread and the
# GCC runtimes go into the .exe and no extra DLL has to ship.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Look for headers, libraries and packages only in the target's trees (the MinGW
# sysroot and whatever the consumer adds to CMAKE_FIND_ROOT_PATH / CMAKE_PREFIX_PATH),
# never in the build machine's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
