# Linux: the game on Debian's own SDL2 packages (libsdl2-dev, libsdl2-image-dev, libsdl2-mixer-dev,
# libsdl2-ttf-dev), linked as shared libraries so the .deb depends on them.
include(${CMAKE_CURRENT_LIST_DIR}/SdlFamily.cmake)
pulsewake_find_sdl_family("")

# What a desktop window does (the blocking event pump, the system's message box, the process's
# end) is shared with Windows in desktop/; the clock and the command line are Linux's own.
set(PULSEWAKE_PLATFORM_DIRS desktop linux)

function(pulsewake_target_rules)
  # cmake --install: the game, its data, the launcher, the desktop entry, icons, the manual page.
  include(${PROJECT_SOURCE_DIR}/cmake/InstallLinux.cmake)
endfunction()
