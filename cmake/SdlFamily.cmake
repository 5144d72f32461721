# The SDL family as one interface target, sdl_family, from the libraries' own CMake package configs:
# Debian's packages on Linux, our dependency prefix (tools/deps/sdl-family.sh) for the cross targets.
#
#   pulsewake_find_sdl_family(<"" or -static> [QUIET])
#
# "" takes the shared libraries (a Linux build links what the .deb then depends on), -static the
# static ones (the page and the Windows exe carry their libraries inside). With QUIET, a missing
# library leaves sdl_family undefined instead of stopping the configure.
#
# SDL2_test is part of SDL2's own package (the component SDL2test): the game draws its first
# "Please wait..." in SDL's small built-in font. It calls SDL itself, so it comes first on the link
# line. SDL2main is never linked: the game has its own main() on every target and tells SDL so
# with SDL_SetMainReady.
function(pulsewake_find_sdl_family suffix)
  set(mode REQUIRED)
  if("QUIET" IN_LIST ARGN)
    set(mode QUIET)
  endif()
  find_package(SDL2 CONFIG ${mode} COMPONENTS SDL2test)
  foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
    find_package(${lib} CONFIG ${mode})
  endforeach()
  set(libs SDL2::SDL2test SDL2_ttf::SDL2_ttf${suffix} SDL2_mixer::SDL2_mixer${suffix}
           SDL2_image::SDL2_image${suffix} SDL2::SDL2${suffix})
  foreach(lib ${libs})
    if(NOT TARGET ${lib})
      if(mode STREQUAL "REQUIRED")
        message(FATAL_ERROR "The SDL family's package configs define no ${lib} (SDL2 found at \"${SDL2_DIR}\")")
      endif()
      message(STATUS "SDL family: no ${lib}")
      return()
    endif()
  endforeach()
  add_library(sdl_family INTERFACE)
  target_link_libraries(sdl_family INTERFACE ${libs})
  message(STATUS "SDL family: ${SDL2_DIR}")
endfunction()

# The cross targets' one place to look: PULSEWAKE_DEPS_PREFIX (-D or the environment), the prefix
# printed by `tools/deps/sdl-family.sh web|windows | tail -1`. Their toolchains search only their
# own sysroots, so the prefix joins the root path too. Sets pulsewake_have_deps_prefix in the caller.
macro(pulsewake_use_deps_prefix)
  if(NOT PULSEWAKE_DEPS_PREFIX AND DEFINED ENV{PULSEWAKE_DEPS_PREFIX})
    set(PULSEWAKE_DEPS_PREFIX "$ENV{PULSEWAKE_DEPS_PREFIX}" CACHE PATH
        "Prefix of the SDL family built for this target by tools/deps/sdl-family.sh" FORCE)
  endif()
  set(PULSEWAKE_DEPS_PREFIX "${PULSEWAKE_DEPS_PREFIX}" CACHE PATH
      "Prefix of the SDL family built for this target by tools/deps/sdl-family.sh")
  if(PULSEWAKE_DEPS_PREFIX)
    if(NOT EXISTS "${PULSEWAKE_DEPS_PREFIX}/lib/cmake/SDL2")
      message(FATAL_ERROR "PULSEWAKE_DEPS_PREFIX (\"${PULSEWAKE_DEPS_PREFIX}\") holds no lib/cmake/SDL2: "
                          "give the prefix printed by `bash tools/deps/sdl-family.sh ${PULSEWAKE_TARGET}`")
    endif()
    # Another prefix than last time: forget every package found in the old one (SDL2_DIR and the
    # like are cached, and would otherwise keep linking the old libraries).
    if(PULSEWAKE_DEPS_PREFIX_USED AND NOT PULSEWAKE_DEPS_PREFIX_USED STREQUAL PULSEWAKE_DEPS_PREFIX)
      get_cmake_property(pulsewake_cached CACHE_VARIABLES)
      foreach(var ${pulsewake_cached})
        string(FIND "$CACHE{${var}}" "${PULSEWAKE_DEPS_PREFIX_USED}/" pulsewake_at)
        if(pulsewake_at EQUAL 0)
          unset(${var} CACHE)
        endif()
      endforeach()
      message(STATUS "SDL family: prefix changed from ${PULSEWAKE_DEPS_PREFIX_USED}")
    endif()
    set(PULSEWAKE_DEPS_PREFIX_USED "${PULSEWAKE_DEPS_PREFIX}" CACHE INTERNAL "")
    list(PREPEND CMAKE_PREFIX_PATH "${PULSEWAKE_DEPS_PREFIX}")
    list(PREPEND CMAKE_FIND_ROOT_PATH "${PULSEWAKE_DEPS_PREFIX}")
    set(pulsewake_have_deps_prefix ON)
  else()
    set(pulsewake_have_deps_prefix OFF)
  endif()
endmacro()
