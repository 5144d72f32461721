# 64-bit Windows with Debian's MinGW-w64 cross compilers: the very toolchain file the SDL family in
# PULSEWAKE_DEPS_PREFIX was built with (tools/deps keys its cache on it), so the game and its
# libraries agree on compiler, threads model and runtime.
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/deps/mingw-w64-x86_64.cmake)
