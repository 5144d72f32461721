# Windows (64-bit, Debian's MinGW-w64 cross compilers: cmake/toolchains/mingw-w64.cmake): the SDL
# family as static libraries from PULSEWAKE_DEPS_PREFIX (tools/deps/sdl-family.sh windows), so the
# game ships as one exe.
include(${CMAKE_CURRENT_LIST_DIR}/SdlFamily.cmake)
pulsewake_use_deps_prefix()
if(NOT pulsewake_have_deps_prefix)
  message(FATAL_ERROR "The Windows build needs PULSEWAKE_DEPS_PREFIX (-D or the environment): the "
                      "prefix printed by `bash tools/deps/sdl-family.sh windows | tail -1`")
endif()
pulsewake_find_sdl_family(-static)

# The desktop window's ways are shared with Linux in desktop/; the clock and the command line
# (UTF-16 from the system) are Windows' own.
set(PULSEWAKE_PLATFORM_DIRS desktop windows)

# The exe's icon, version and manifest come from a resource script (CMake allows this only here,
# outside a function).
enable_language(RC)

function(pulsewake_target_rules)
  # The Windows exe: Pulsewake.exe, a GUI program (no console window) with its icon, its version
  # and a manifest, linked statically (libgcc, libstdc++, winpthread and the SDL family inside), so
  # it needs no DLL beside it.
  set_target_properties(pulsewake PROPERTIES OUTPUT_NAME Pulsewake)
  target_link_options(pulsewake PRIVATE -mwindows -static)

  # The icon is drawn from the same SVG as the Linux one, at the sizes Windows asks for.
  find_program(PULSEWAKE_RSVG rsvg-convert REQUIRED)
  find_program(PULSEWAKE_CONVERT convert REQUIRED)
  set(ico ${PROJECT_BINARY_DIR}/packaging/pulsewake.ico)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/pulsewake.svg)
  set(pngs)
  set(commands)
  foreach(size 16 24 32 48 64 256)
    set(png ${PROJECT_BINARY_DIR}/packaging/icon-${size}.png)
    list(APPEND pngs ${png})
    list(APPEND commands COMMAND ${PULSEWAKE_RSVG} -w ${size} -h ${size} -o ${png} ${svg})
  endforeach()
  add_custom_command(OUTPUT ${ico}
    ${commands}
    COMMAND ${PULSEWAKE_CONVERT} ${pngs} ${ico}
    DEPENDS ${svg} VERBATIM)

  # Version fields from project(): a.b.c.d, missing parts 0.
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      set(PULSEWAKE_VERSION_${part} 0)
    else()
      set(PULSEWAKE_VERSION_${part} ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  set(PULSEWAKE_ICON ${ico})
  set(PULSEWAKE_MANIFEST ${PROJECT_BINARY_DIR}/packaging/Pulsewake.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/Pulsewake.exe.manifest.in ${PULSEWAKE_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pulsewake.rc.in
                 ${PROJECT_BINARY_DIR}/packaging/pulsewake.rc @ONLY)
  target_sources(pulsewake PRIVATE ${PROJECT_BINARY_DIR}/packaging/pulsewake.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/packaging/pulsewake.rc PROPERTIES
    OBJECT_DEPENDS "${ico};${PULSEWAKE_MANIFEST}")

  # For tests/windows/command_line.sh: the command-line table through this build's own parsing.
  add_executable(pulsewake-cmdline-check tests/windows/command_line_check.cpp
    src/app/command_line.cpp src/platform/windows/command_line.cpp)
  target_include_directories(pulsewake-cmdline-check PRIVATE src)
  target_link_options(pulsewake-cmdline-check PRIVATE -static)
  add_dependencies(pulsewake-cmdline-check platform_seam)  # it compiles a platform file itself

  # The headless tools, for the tests under Wine (tests/windows/agreement.sh): static like the game,
  # so they run with no DLL beside them. Never installed: the zip holds the game alone.
  target_link_options(pulsewake-replay PRIVATE -static)
  target_link_options(pulsewake-soak PRIVATE -static)
  target_link_options(pulsewake-agree PRIVATE -static)

  # cmake --install: the folder a player unpacks (tools/build-windows.sh zips it).
  include(${PROJECT_SOURCE_DIR}/cmake/InstallWindows.cmake)
endfunction()
