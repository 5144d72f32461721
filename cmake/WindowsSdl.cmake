# The SDL family for the Windows build: static libraries from PULSEWAKE_DEPS_PREFIX (made by
# tools/deps/sdl-family.sh windows), found through their own pkg-config files and linked with what
# they need themselves (pkg-config --static), so the game ships as one exe.
set(PULSEWAKE_DEPS_PREFIX "" CACHE PATH "Prefix holding the SDL family built for Windows")
if(NOT IS_DIRECTORY "${PULSEWAKE_DEPS_PREFIX}/lib/pkgconfig")
  message(FATAL_ERROR "PULSEWAKE_DEPS_PREFIX (\"${PULSEWAKE_DEPS_PREFIX}\") holds no lib/pkgconfig: "
                      "run tools/build-windows.sh, which builds it")
endif()
# Only that prefix: the machine's own SDL is for Linux.
set(ENV{PKG_CONFIG_LIBDIR} "${PULSEWAKE_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
pkg_check_modules(SDL2 REQUIRED sdl2 SDL2_image SDL2_mixer SDL2_ttf)
find_library(PULSEWAKE_SDL2_TEST NAMES SDL2_test PATHS "${PULSEWAKE_DEPS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The game's main() is the entry point, as on Linux (MinGW starts a GUI program through main too):
# no SDL2main and no renaming of main to SDL_main. StartWindow tells SDL that main has run.
list(REMOVE_ITEM SDL2_STATIC_LIBRARIES SDL2main)
list(FILTER SDL2_STATIC_CFLAGS_OTHER EXCLUDE REGEX "^-Dmain=")

# SDL2_test (the small font) uses SDL itself, so it comes first on the link line.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SDL2_STATIC_INCLUDE_DIRS}"
  INTERFACE_COMPILE_OPTIONS "${SDL2_STATIC_CFLAGS_OTHER}"
  INTERFACE_LINK_DIRECTORIES "${SDL2_STATIC_LIBRARY_DIRS}"
  INTERFACE_LINK_LIBRARIES "${PULSEWAKE_SDL2_TEST};${SDL2_STATIC_LIBRARIES}"
  INTERFACE_LINK_OPTIONS "${SDL2_STATIC_LDFLAGS_OTHER}")
set(SDL2_TEST_LIBRARY "")
