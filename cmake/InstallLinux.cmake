# cmake --install on Linux: the game, its data, a launcher that starts it from its data, a desktop
# entry, icons and a manual page.
#
# PULSEWAKE_INSTALL_LAYOUT picks where they go under the prefix:
#   default  launcher in bin/, game in libexec/pulsewake/, data in share/pulsewake/
#   debian   launcher in games/, game in lib/games/pulsewake/, data in share/games/pulsewake/
#            (Debian's places for games; the font's licence goes into the package's copyright file
#            and the credits into its documentation folder)
include(GNUInstallDirs)

set(PULSEWAKE_INSTALL_LAYOUT default CACHE STRING "Install layout: default or debian")
set_property(CACHE PULSEWAKE_INSTALL_LAYOUT PROPERTY STRINGS default debian)
if(PULSEWAKE_INSTALL_LAYOUT STREQUAL "debian")
  set(pulsewake_launcher_dir games)
  set(pulsewake_game_dir lib/games/pulsewake)
  set(pulsewake_data_dir share/games/pulsewake)
  set(pulsewake_data_exclude PATTERN LICENSE-font.txt EXCLUDE PATTERN CREDITS.md EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/data/CREDITS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
elseif(PULSEWAKE_INSTALL_LAYOUT STREQUAL "default")
  set(pulsewake_launcher_dir ${CMAKE_INSTALL_BINDIR})
  set(pulsewake_game_dir ${CMAKE_INSTALL_LIBEXECDIR}/pulsewake)
  set(pulsewake_data_dir ${CMAKE_INSTALL_DATADIR}/pulsewake)
  set(pulsewake_data_exclude)
else()
  message(FATAL_ERROR "PULSEWAKE_INSTALL_LAYOUT is \"${PULSEWAKE_INSTALL_LAYOUT}\": default or debian")
endif()

install(TARGETS pulsewake RUNTIME DESTINATION ${pulsewake_game_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION ${pulsewake_data_dir} ${pulsewake_data_exclude})
# Desktops look in the hicolor theme first; pixmaps is the fallback older ones use.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pulsewake.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME pulsewake.png)
# The page names the data folder under the prefix known now (the one packages install to).
set(PULSEWAKE_MAN_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${pulsewake_data_dir}/data/")
configure_file(${PROJECT_SOURCE_DIR}/packaging/pulsewake.6.in ${PROJECT_BINARY_DIR}/packaging/pulsewake.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/pulsewake.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The launcher and the desktop entry name places under the prefix, and `cmake --install --prefix`
# can change the prefix after configuring: they are written when installing, not now.
install(CODE "
  set(PULSEWAKE_LAUNCHER_DIR \"${pulsewake_launcher_dir}\")
  set(PULSEWAKE_GAME_DIR \"${pulsewake_game_dir}\")
  set(PULSEWAKE_GAME_DATA_DIR \"${pulsewake_data_dir}\")
  set(PULSEWAKE_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
  set(PULSEWAKE_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  set(PULSEWAKE_STAGING_DIR \"${PROJECT_BINARY_DIR}/packaging\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/install-launcher.cmake)
